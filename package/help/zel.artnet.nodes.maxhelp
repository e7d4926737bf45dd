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
					"text": "zel.artnet.nodes",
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
					"text": "Lists the Art-Net nodes on the network: bang sends an ArtPoll to the target and gathers the ArtPollReply packets that come back for timeout ms (3000 by default, as Art-Net waits). The target is chosen as a controller's: unicast_ip, or with unicast off the broadcast address 2.255.255.255 (10.255.255.255 with alt_broadcast_ip on). This process's own boxes answer other controllers' polls, but not their own.",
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
						135,
						102,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "timeout 100",
					"id": "obj-4"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						120,
						135,
						330,
						20.0
					],
					"text": "a short wait, enough for a quiet local network",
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
						46,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "bang",
					"id": "obj-6"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						120,
						165,
						330,
						20.0
					],
					"text": "poll, then one \"node\" line per node and \"done <count>\"",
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
						62,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "auto 1",
					"id": "obj-8"
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						75,
						195,
						62,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "auto 0",
					"id": "obj-9"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						140,
						195,
						330,
						20.0
					],
					"text": "poll every 2.5 to 3 s: \"add\" as nodes appear, \"remove\" after three silent polls",
					"id": "obj-10"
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
						174,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "unicast_ip 127.0.0.1",
					"id": "obj-11"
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
						300,
						20.0
					],
					"text": "poll one address only",
					"id": "obj-12"
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						15,
						290,
						200,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "zel.artnet.nodes",
					"id": "obj-13"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15,
						320,
						900,
						35.0
					],
					"text": "Out: node <ip> <short name> <long name> <port-address> ..., then done <count>; with auto on, add <ip> <short name> <long name> <port-address> ... and remove <ip>. A node with many ports answers with several replies (BindIndex 1, 2, ...), listed as one node.",
					"id": "obj-14"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15,
						365,
						300,
						20.0
					],
					"text": "Pick a node for a controller",
					"fontface": 1,
					"id": "obj-15"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15,
						387,
						560,
						35.0
					],
					"text": "Each node line becomes an item of the menu; choosing one sets the controller's unicast_ip to the node's address (its first word).",
					"id": "obj-16"
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						15,
						425,
						54,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "clear",
					"id": "obj-17"
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 2,
					"patching_rect": [
						15,
						455,
						110,
						22.0
					],
					"outlettype": [
						"",
						""
					],
					"text": "route node",
					"id": "obj-18"
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						15,
						485,
						110,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "prepend append",
					"id": "obj-19"
				}
			},
			{
				"box": {
					"maxclass": "umenu",
					"numinlets": 1,
					"numoutlets": 3,
					"patching_rect": [
						15,
						515,
						300,
						22.0
					],
					"outlettype": [
						"int",
						"",
						""
					],
					"items": [],
					"parameter_enable": 0,
					"id": "obj-20"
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
						150,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "prepend unicast_ip",
					"id": "obj-21"
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						15,
						580,
						260,
						22.0
					],
					"outlettype": [
						"bang"
					],
					"text": "zel.artnet.controller",
					"id": "obj-22"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15,
						620,
						200,
						20.0
					],
					"text": "Attributes",
					"fontface": 1,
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
						640,
						230,
						22.0
					],
					"outlettype": [
						""
					],
					"attr": "timeout",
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
						668,
						230,
						22.0
					],
					"outlettype": [
						""
					],
					"attr": "auto",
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
						470,
						696,
						230,
						22.0
					],
					"outlettype": [
						""
					],
					"attr": "unicast",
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
						640,
						230,
						22.0
					],
					"outlettype": [
						""
					],
					"attr": "unicast_ip",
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
						668,
						230,
						22.0
					],
					"outlettype": [
						""
					],
					"attr": "alt_broadcast_ip",
					"parameter_enable": 0,
					"id": "obj-28"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15,
						730,
						200,
						20.0
					],
					"text": "Errors",
					"fontface": 1,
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
						755,
						142,
						22.0
					],
					"outlettype": [
						""
					],
					"text": "unicast_ip 1.2.3",
					"varname": "error_unicast_ip",
					"id": "obj-30"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						160,
						755,
						700,
						35.0
					],
					"text": "An address that is not four numbers joined by dots is refused and the previous one stays: \"1.2.3 is not a valid IP address\".",
					"id": "obj-31"
				}
			}
		],
		"lines": [
			{
				"patchline": {
					"destination": [
						"obj-13",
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
						"obj-13",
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
						"obj-13",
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
						"obj-13",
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
						"obj-13",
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
						"obj-13",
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
						"obj-13",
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
						"obj-13",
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
						"obj-13",
						0
					],
					"source": [
						"obj-9",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-13",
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
						"obj-13",
						0
					],
					"source": [
						"obj-30",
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
						"obj-13",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-19",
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
						"obj-19",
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
						"obj-17",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-21",
						0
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
						"obj-22",
						0
					],
					"source": [
						"obj-21",
						0
					]
				}
			}
		]
	}
}