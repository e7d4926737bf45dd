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
			900.0,
			640.0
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
					"text": "Node browser",
					"fontsize": 24.0,
					"fontface": 1,
					"id": "obj-1",
					"patching_rect": [
						15.0,
						10.0,
						600.0,
						37.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "zel.artnet.nodes finds the Art-Net nodes on the network. bang polls once and lists every node that answered within timeout ms. auto 1 polls every 2.5 to 3 seconds and reports changes: add when a node first answers, remove when it let three polls go unanswered. Choose a node in the menu to send a controller its address. The poll goes to unicast_ip, or with unicast off to the broadcast address: turn unicast off to search the whole network.",
					"id": "obj-2",
					"patching_rect": [
						15.0,
						50.0,
						860.0,
						65.0
					]
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"text": "bang",
					"varname": "poll",
					"id": "obj-3",
					"patching_rect": [
						15.0,
						135.0,
						44.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"text": "clear",
					"id": "obj-4",
					"patching_rect": [
						60.0,
						135.0,
						51.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "poll once (clear the menu first)",
					"id": "obj-5",
					"patching_rect": [
						110.0,
						135.0,
						250.0,
						20.0
					]
				}
			},
			{
				"box": {
					"maxclass": "toggle",
					"numinlets": 1,
					"numoutlets": 1,
					"outlettype": [
						"int"
					],
					"parameter_enable": 0,
					"varname": "auto",
					"id": "obj-6",
					"patching_rect": [
						15.0,
						170.0,
						24.0,
						24.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"text": "prepend auto",
					"outlettype": [
						""
					],
					"id": "obj-7",
					"patching_rect": [
						45.0,
						170.0,
						100.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "keep polling and report changes",
					"id": "obj-8",
					"patching_rect": [
						140.0,
						170.0,
						250.0,
						20.0
					]
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"text": "timeout 1000",
					"id": "obj-9",
					"patching_rect": [
						15.0,
						205.0,
						100.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"parameter_enable": 0,
					"attr": "unicast",
					"id": "obj-10",
					"patching_rect": [
						420.0,
						135.0,
						230.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"parameter_enable": 0,
					"attr": "unicast_ip",
					"id": "obj-11",
					"patching_rect": [
						420.0,
						163.0,
						230.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"parameter_enable": 0,
					"attr": "alt_broadcast_ip",
					"id": "obj-12",
					"patching_rect": [
						420.0,
						191.0,
						230.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"parameter_enable": 0,
					"attr": "timeout",
					"id": "obj-13",
					"patching_rect": [
						420.0,
						219.0,
						230.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"text": "zel.artnet.nodes",
					"outlettype": [
						""
					],
					"varname": "nodes",
					"id": "obj-14",
					"patching_rect": [
						15.0,
						260.0,
						128.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 2,
					"numoutlets": 5,
					"text": "route node done add remove",
					"outlettype": [
						"",
						"",
						"",
						"",
						""
					],
					"id": "obj-15",
					"patching_rect": [
						15.0,
						300.0,
						198.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"text": "prepend append",
					"outlettype": [
						""
					],
					"id": "obj-16",
					"patching_rect": [
						15.0,
						340.0,
						114.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "umenu",
					"numinlets": 1,
					"numoutlets": 3,
					"outlettype": [
						"int",
						"",
						""
					],
					"parameter_enable": 0,
					"varname": "menu",
					"id": "obj-17",
					"patching_rect": [
						15.0,
						380.0,
						300.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "node <ip> <short name> <long name> <port-addresses>",
					"id": "obj-18",
					"patching_rect": [
						320.0,
						380.0,
						400.0,
						20.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"text": "prepend set",
					"outlettype": [
						""
					],
					"id": "obj-19",
					"patching_rect": [
						15.0,
						420.0,
						93.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"text": "",
					"varname": "count",
					"id": "obj-20",
					"patching_rect": [
						15.0,
						450.0,
						80.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "nodes the last poll found",
					"id": "obj-21",
					"patching_rect": [
						100.0,
						450.0,
						200.0,
						20.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"text": "prepend set",
					"outlettype": [
						""
					],
					"id": "obj-22",
					"patching_rect": [
						320.0,
						420.0,
						93.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"text": "",
					"varname": "added",
					"id": "obj-23",
					"patching_rect": [
						320.0,
						450.0,
						380.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "the last node added",
					"id": "obj-24",
					"patching_rect": [
						705.0,
						450.0,
						180.0,
						20.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"text": "prepend set",
					"outlettype": [
						""
					],
					"id": "obj-25",
					"patching_rect": [
						320.0,
						490.0,
						93.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"text": "",
					"varname": "removed",
					"id": "obj-26",
					"patching_rect": [
						320.0,
						520.0,
						380.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "the last node removed",
					"id": "obj-27",
					"patching_rect": [
						705.0,
						520.0,
						180.0,
						20.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "print nodes",
					"varname": "log",
					"id": "obj-28",
					"patching_rect": [
						320.0,
						560.0,
						93.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "everything the box says, in the Max Console",
					"id": "obj-29",
					"patching_rect": [
						420.0,
						560.0,
						460.0,
						20.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"text": "prepend unicast_ip",
					"outlettype": [
						""
					],
					"id": "obj-30",
					"patching_rect": [
						15.0,
						560.0,
						142.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"text": "zel.artnet.controller",
					"outlettype": [
						"bang"
					],
					"varname": "controller",
					"id": "obj-31",
					"patching_rect": [
						15.0,
						595.0,
						163.0,
						22.0
					]
				}
			}
		],
		"lines": [
			{
				"patchline": {
					"source": [
						"obj-3",
						0
					],
					"destination": [
						"obj-14",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-4",
						0
					],
					"destination": [
						"obj-17",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-6",
						0
					],
					"destination": [
						"obj-7",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-7",
						0
					],
					"destination": [
						"obj-14",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-9",
						0
					],
					"destination": [
						"obj-14",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-10",
						0
					],
					"destination": [
						"obj-14",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-11",
						0
					],
					"destination": [
						"obj-14",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-12",
						0
					],
					"destination": [
						"obj-14",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-13",
						0
					],
					"destination": [
						"obj-14",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-14",
						0
					],
					"destination": [
						"obj-15",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-15",
						0
					],
					"destination": [
						"obj-16",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-16",
						0
					],
					"destination": [
						"obj-17",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-15",
						1
					],
					"destination": [
						"obj-19",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-19",
						0
					],
					"destination": [
						"obj-20",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-15",
						2
					],
					"destination": [
						"obj-22",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-22",
						0
					],
					"destination": [
						"obj-23",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-15",
						3
					],
					"destination": [
						"obj-25",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-25",
						0
					],
					"destination": [
						"obj-26",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-14",
						0
					],
					"destination": [
						"obj-28",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-17",
						1
					],
					"destination": [
						"obj-30",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-30",
						0
					],
					"destination": [
						"obj-31",
						0
					]
				}
			}
		]
	}
}
