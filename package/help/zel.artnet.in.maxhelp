{
	"patcher": {
		"fileversion": 1,
		"appversion": {
			"major": 8,
			"minor": 0,
			"revision": 0,
			"architecture": "x64",
			"modernui": 1
		},
		"classnamespace": "box",
		"rect": [
			100.0,
			100.0,
			960.0,
			720.0
		],
		"bglocked": 0,
		"openinpresentation": 0,
		"default_fontsize": 12.0,
		"default_fontface": 0,
		"default_fontname": "Arial",
		"gridonopen": 1,
		"gridsize": [
			15.0,
			15.0
		],
		"gridsnaponopen": 1,
		"objectsnaponopen": 1,
		"statusbarvisible": 2,
		"toolbarvisible": 1,
		"lefttoolbarpinned": 0,
		"toptoolbarpinned": 0,
		"righttoolbarpinned": 0,
		"bottomtoolbarpinned": 0,
		"toolbars_unpinned_last_save": 0,
		"tallnewobj": 0,
		"boxanimatetime": 200,
		"enablehscroll": 1,
		"enablevscroll": 1,
		"devicewidth": 0.0,
		"description": "",
		"digest": "",
		"tags": "",
		"style": "",
		"subpatcher_template": "",
		"assistshowspatchername": 0,
		"boxes": [
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15,
						10,
						600,
						37.2
					],
					"text": "zel.artnet.in",
					"fontsize": 24.0,
					"fontface": 1,
					"id": "obj-1"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15,
						48,
						900,
						50.0
					],
					"text": "Receives Art-Net: every ArtDmx packet that reaches UDP port 6454 for a universe of the box's window goes out as a list of its channel values, right after its Port-Address. Only the latest frame of each universe is kept; a universe that changed several times between two outputs goes out once, with its latest data.",
					"linecount": 3,
					"id": "obj-2"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15,
						104,
						420,
						24.2
					],
					"text": "Messages",
					"fontsize": 14.0,
					"fontface": 1,
					"id": "obj-3"
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						15,
						132,
						40,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "bang",
					"id": "obj-4"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						140,
						132,
						320,
						21.0
					],
					"text": "bang: the latest frame of every universe in the window",
					"id": "obj-5"
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						15,
						162,
						40,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "clear",
					"id": "obj-6"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						140,
						162,
						320,
						21.0
					],
					"text": "clear: forget every frame and every sender",
					"id": "obj-7"
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						15,
						192,
						42,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "stats",
					"id": "obj-8"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						140,
						192,
						320,
						36.0
					],
					"text": "stats: received, delivered, coalesced, out of order, unwanted source, ArtSync taken, ArtSync ignored",
					"id": "obj-9",
					"linecount": 2
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						470,
						104,
						420,
						24.2
					],
					"text": "Settings",
					"fontsize": 14.0,
					"fontface": 1,
					"id": "obj-10"
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						470,
						132,
						117,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "num_universes 2",
					"id": "obj-11"
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						597,
						132,
						105,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "changes_only 0",
					"id": "obj-12"
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						470,
						162,
						150,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "source_ip 127.0.0.1",
					"id": "obj-13"
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						630,
						162,
						80,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "source_ip \"\"",
					"id": "obj-14"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						470,
						190,
						440,
						36.0
					],
					"text": "source_ip: only datagrams from that address; empty: any sender",
					"linecount": 2,
					"id": "obj-15"
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 3,
					"patching_rect": [
						15,
						260,
						200,
						22.0
					],
					"outlettype": [
						"list",
						"int",
						""
					],
					"text": "zel.artnet.in @num_universes 2",
					"id": "obj-16"
				}
			},
			{
				"box": {
					"maxclass": "multislider",
					"numinlets": 1,
					"numoutlets": 2,
					"patching_rect": [
						15,
						300,
						256,
						80
					],
					"outlettype": [
						"",
						""
					],
					"parameter_enable": 0,
					"setminmax": [
						0.0,
						255.0
					],
					"size": 512,
					"id": "obj-17"
				}
			},
			{
				"box": {
					"maxclass": "number",
					"numinlets": 1,
					"numoutlets": 2,
					"patching_rect": [
						280,
						300,
						50,
						22.0
					],
					"outlettype": [
						"",
						"bang"
					],
					"parameter_enable": 0,
					"id": "obj-18"
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						340,
						300,
						300,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "",
					"id": "obj-19"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15,
						384,
						640,
						36.0
					],
					"text": "Left: the channel values of one universe, exactly its Length. Middle: its Port-Address, sent just before. Right: \"source <ip> <port-address>\" when a new sender appears on a universe (at most 10 a second; \"source_overflow <count>\" then says how many were not announced), and the answer to \"stats\".",
					"linecount": 2,
					"id": "obj-20"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						470,
						402,
						420,
						24.2
					],
					"text": "Attributes",
					"fontsize": 14.0,
					"fontface": 1,
					"id": "obj-21"
				}
			},
			{
				"box": {
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						470,
						430,
						230,
						22.0
					],
					"outlettype": [
						""
					],
					"attr": "universe",
					"parameter_enable": 0,
					"id": "obj-22"
				}
			},
			{
				"box": {
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						470,
						458,
						230,
						22.0
					],
					"outlettype": [
						""
					],
					"attr": "subnet",
					"parameter_enable": 0,
					"id": "obj-23"
				}
			},
			{
				"box": {
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						470,
						486,
						230,
						22.0
					],
					"outlettype": [
						""
					],
					"attr": "net",
					"parameter_enable": 0,
					"id": "obj-24"
				}
			},
			{
				"box": {
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						470,
						514,
						230,
						22.0
					],
					"outlettype": [
						""
					],
					"attr": "num_universes",
					"parameter_enable": 0,
					"id": "obj-25"
				}
			},
			{
				"box": {
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						710,
						430,
						230,
						22.0
					],
					"outlettype": [
						""
					],
					"attr": "enabled",
					"parameter_enable": 0,
					"id": "obj-26"
				}
			},
			{
				"box": {
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						710,
						458,
						230,
						22.0
					],
					"outlettype": [
						""
					],
					"attr": "changes_only",
					"parameter_enable": 0,
					"id": "obj-27"
				}
			},
			{
				"box": {
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						710,
						486,
						230,
						22.0
					],
					"outlettype": [
						""
					],
					"attr": "source_ip",
					"parameter_enable": 0,
					"id": "obj-28"
				}
			},
			{
				"box": {
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						710,
						514,
						230,
						22.0
					],
					"outlettype": [
						""
					],
					"attr": "artsync",
					"parameter_enable": 0,
					"id": "obj-90"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15,
						430,
						440,
						24.2
					],
					"text": "Loopback in one patch",
					"fontsize": 14.0,
					"fontface": 1,
					"id": "obj-29"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15,
						458,
						440,
						50.0
					],
					"text": "The controller's default destination, 127.0.0.1, comes back to the same socket: what it sends comes out of the zel.artnet.in box above, without any network.",
					"linecount": 3,
					"id": "obj-30"
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						15,
						514,
						90,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "1 64 128 255",
					"id": "obj-31"
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						115,
						514,
						75,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "channel 2 0",
					"id": "obj-32"
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						15,
						550,
						300,
						22.0
					],
					"outlettype": [
						"bang"
					],
					"text": "zel.artnet.controller @mode 1 @num_universes 2",
					"id": "obj-33"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15,
						600,
						440,
						24.2
					],
					"text": "Errors",
					"fontsize": 14.0,
					"fontface": 1,
					"id": "obj-34"
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						15,
						628,
						110,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "source_ip 1.2.3",
					"varname": "error_source_ip",
					"id": "obj-35"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						135,
						628,
						500,
						36.0
					],
					"text": "A source_ip that is not four numbers joined by dots is refused and the filter in force stays: \"1.2.3 is not a valid IP address\"",
					"linecount": 2,
					"id": "obj-36"
				}
			}
		],
		"lines": [
			{
				"patchline": {
					"destination": [
						"obj-16",
						0
					],
					"source": [
						"obj-4",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-16",
						0
					],
					"source": [
						"obj-6",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-16",
						0
					],
					"source": [
						"obj-8",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-16",
						0
					],
					"source": [
						"obj-11",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-16",
						0
					],
					"source": [
						"obj-12",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-16",
						0
					],
					"source": [
						"obj-13",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-16",
						0
					],
					"source": [
						"obj-14",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-17",
						0
					],
					"source": [
						"obj-16",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-18",
						0
					],
					"source": [
						"obj-16",
						1
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-19",
						1
					],
					"source": [
						"obj-16",
						2
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-16",
						0
					],
					"source": [
						"obj-22",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-16",
						0
					],
					"source": [
						"obj-23",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-16",
						0
					],
					"source": [
						"obj-24",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-16",
						0
					],
					"source": [
						"obj-25",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-16",
						0
					],
					"source": [
						"obj-26",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-16",
						0
					],
					"source": [
						"obj-27",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-16",
						0
					],
					"source": [
						"obj-28",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-16",
						0
					],
					"source": [
						"obj-90",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-33",
						0
					],
					"source": [
						"obj-31",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-33",
						0
					],
					"source": [
						"obj-32",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-16",
						0
					],
					"source": [
						"obj-35",
						0
					]
				}
			}
		]
	}
}