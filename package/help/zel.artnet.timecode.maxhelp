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
			800.0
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
					"text": "zel.artnet.timecode",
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
						50,
						900,
						50.0
					],
					"text": "Art-Net timecode (ArtTimeCode): sends one time, runs timecode at its type's rate, and puts out every ArtTimeCode that reaches the process. Timecode usually goes to every receiver on the network, so the box broadcasts by default (2.255.255.255, or 10.255.255.255 with alt_broadcast_ip); this one sends to 127.0.0.1 (unicast 1), so it hears itself through the shared socket.",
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
						110,
						200,
						20.0
					],
					"text": "Messages",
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
						635,
						78,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "24 0 0 0",
					"varname": "error_time",
					"id": "obj-29"
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						15,
						135,
						102,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "10 20 30 11",
					"id": "obj-4"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						190,
						135,
						700,
						20.0
					],
					"text": "send one ArtTimeCode: hours minutes seconds frames, in the box's type and stream",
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
						165,
						110,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "time 1 2 3 4",
					"id": "obj-6"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						190,
						165,
						700,
						20.0
					],
					"text": "the same, by name",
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
						195,
						142,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "locate 0 59 59 0",
					"id": "obj-8"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						190,
						195,
						700,
						20.0
					],
					"text": "where running timecode starts (while it runs, it jumps there at once)",
					"id": "obj-9"
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						15,
						225,
						54,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "run 1",
					"id": "obj-10"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						190,
						225,
						700,
						20.0
					],
					"text": "run: one frame at once, then one every frame period, each reckoned from the start",
					"id": "obj-11"
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						15,
						255,
						54,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "run 0",
					"id": "obj-12"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						190,
						255,
						700,
						20.0
					],
					"text": "stop; run 1 goes on with the next frame",
					"id": "obj-13"
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						15,
						285,
						78,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "type ebu",
					"id": "obj-14"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						190,
						285,
						700,
						20.0
					],
					"text": "25 fps; also film (24), df (29.97 drop-frame), smpte (30), or 0 to 3",
					"id": "obj-15"
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						15,
						315,
						86,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "stream -1",
					"id": "obj-16"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						190,
						315,
						700,
						20.0
					],
					"text": "hear every stream (sends as the master, 0); 0 to 255: that stream only",
					"id": "obj-17"
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						15,
						345,
						54,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "run 1",
					"id": "obj-18"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						190,
						345,
						700,
						20.0
					],
					"text": "run again, now at 25 fps",
					"id": "obj-19"
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 3,
					"patching_rect": [
						15,
						395,
						300,
						22.0
					],
					"outlettype": [
						"",
						"",
						""
					],
					"text": "zel.artnet.timecode @unicast 1",
					"id": "obj-20"
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						15,
						430,
						110,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "",
					"id": "obj-31"
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						135,
						430,
						70,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "",
					"id": "obj-32"
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						215,
						430,
						150,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "",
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
						465,
						900,
						35.0
					],
					"text": "Out (shown in the three message boxes above), right to left: source <ip> <stream>, then the type (film, ebu, df or smpte), then hours minutes seconds frames. The newest ArtTimeCode of one main-thread turn goes out; one that came in between is passed over.",
					"id": "obj-21"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15,
						515,
						200,
						20.0
					],
					"text": "Attributes",
					"fontface": 1,
					"id": "obj-22"
				}
			},
			{
				"box": {
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						15,
						540,
						230,
						22.0
					],
					"outlettype": [
						""
					],
					"attr": "type",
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
						255,
						540,
						230,
						22.0
					],
					"outlettype": [
						""
					],
					"attr": "stream",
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
						495,
						540,
						230,
						22.0
					],
					"outlettype": [
						""
					],
					"attr": "unicast",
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
						15,
						568,
						230,
						22.0
					],
					"outlettype": [
						""
					],
					"attr": "unicast_ip",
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
						255,
						568,
						230,
						22.0
					],
					"outlettype": [
						""
					],
					"attr": "alt_broadcast_ip",
					"parameter_enable": 0,
					"id": "obj-27"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15,
						610,
						200,
						20.0
					],
					"text": "Errors",
					"fontface": 1,
					"id": "obj-28"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						120,
						635,
						780,
						35.0
					],
					"text": "A time that does not exist in the box's type is refused, nothing is sent: \"list: hours 24 is not below 24 in smpte timecode\". So are frames 25 at 25 fps, frames 0 and 1 at the start of a minute in drop-frame (but every tenth), and a symbol.",
					"id": "obj-30"
				}
			}
		],
		"lines": [
			{
				"patchline": {
					"destination": [
						"obj-20",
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
						"obj-20",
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
						"obj-20",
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
						"obj-20",
						0
					],
					"source": [
						"obj-10",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-20",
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
						"obj-20",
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
						"obj-20",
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
						"obj-20",
						0
					],
					"source": [
						"obj-18",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-20",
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
						"obj-20",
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
						"obj-20",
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
						"obj-20",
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
						"obj-20",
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
						"obj-20",
						0
					],
					"source": [
						"obj-29",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-31",
						1
					],
					"source": [
						"obj-20",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-32",
						1
					],
					"source": [
						"obj-20",
						1
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-33",
						1
					],
					"source": [
						"obj-20",
						2
					]
				}
			}
		]
	}
}