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
					"text": "16-fixture RGB chase",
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
					"text": "Sixteen RGB fixtures of three channels each (fixture 1 on channels 1 to 3, fixture 16 on 46 to 48) in one universe. A frame of 48 values holds a comet of four colours on fixtures 1 to 4; every step of the metro turns the frame three channels to the right, one fixture on, and the controller sends it when it changed (\"Automatic\", the default mode). Fixture 16 wraps round to fixture 1.",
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
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"text": "loadbang",
					"outlettype": [
						"bang"
					],
					"id": "obj-3",
					"patching_rect": [
						15.0,
						130.0,
						72.0,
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
					"text": "255 0 0 255 160 0 0 255 0 0 0 255 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
					"varname": "first_frame",
					"id": "obj-4",
					"patching_rect": [
						15.0,
						160.0,
						860.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "the first frame: fixture 1 red, 2 amber, 3 green, 4 blue, the others dark (click to start over)",
					"id": "obj-5",
					"patching_rect": [
						15.0,
						185.0,
						700.0,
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
					"varname": "run",
					"id": "obj-6",
					"patching_rect": [
						15.0,
						220.0,
						24.0,
						24.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "run the chase",
					"id": "obj-7",
					"patching_rect": [
						45.0,
						222.0,
						200.0,
						20.0
					]
				}
			},
			{
				"box": {
					"maxclass": "number",
					"numinlets": 1,
					"numoutlets": 2,
					"outlettype": [
						"",
						"bang"
					],
					"parameter_enable": 0,
					"id": "obj-8",
					"patching_rect": [
						170.0,
						220.0,
						50.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "step in ms",
					"id": "obj-9",
					"patching_rect": [
						225.0,
						222.0,
						100.0,
						20.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 2,
					"numoutlets": 1,
					"text": "metro 100",
					"outlettype": [
						"bang"
					],
					"id": "obj-10",
					"patching_rect": [
						15.0,
						260.0,
						79.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 2,
					"numoutlets": 2,
					"text": "zl reg",
					"outlettype": [
						"",
						""
					],
					"id": "obj-11",
					"patching_rect": [
						15.0,
						300.0,
						58.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 2,
					"numoutlets": 2,
					"text": "zl rot 3",
					"outlettype": [
						"",
						""
					],
					"id": "obj-12",
					"patching_rect": [
						15.0,
						340.0,
						72.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "zl reg keeps the current frame; zl rot 3 moves it one fixture on and stores it back",
					"id": "obj-13",
					"patching_rect": [
						110.0,
						300.0,
						600.0,
						20.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"text": "zel.artnet.controller @num_channels 48",
					"outlettype": [
						"bang"
					],
					"varname": "controller",
					"id": "obj-14",
					"patching_rect": [
						15.0,
						420.0,
						282.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "button",
					"numinlets": 1,
					"numoutlets": 1,
					"outlettype": [
						"bang"
					],
					"parameter_enable": 0,
					"id": "obj-15",
					"patching_rect": [
						15.0,
						460.0,
						24.0,
						24.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "flashes at every output (the outlet bangs after each packet send)",
					"id": "obj-16",
					"patching_rect": [
						45.0,
						462.0,
						500.0,
						20.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "Where the light goes",
					"fontface": 1,
					"id": "obj-17",
					"patching_rect": [
						420.0,
						380.0,
						300.0,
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
					"text": "unicast_ip 127.0.0.1",
					"id": "obj-18",
					"patching_rect": [
						420.0,
						405.0,
						156.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "edit to your node's address, then click",
					"id": "obj-19",
					"patching_rect": [
						580.0,
						405.0,
						300.0,
						20.0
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
					"attr": "universe",
					"id": "obj-20",
					"patching_rect": [
						420.0,
						435.0,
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
					"attr": "unicast",
					"id": "obj-21",
					"patching_rect": [
						420.0,
						463.0,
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
					"attr": "mode",
					"id": "obj-22",
					"patching_rect": [
						420.0,
						491.0,
						230.0,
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
					"text": "blackout 1",
					"id": "obj-23",
					"patching_rect": [
						420.0,
						525.0,
						86.0,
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
					"text": "blackout 0",
					"id": "obj-24",
					"patching_rect": [
						510.0,
						525.0,
						86.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "all channels to 0 without losing the frame, and back",
					"id": "obj-25",
					"patching_rect": [
						600.0,
						525.0,
						290.0,
						20.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "A new controller box sends one frame of zeros to 127.0.0.1 universe 0 as soon as it is made, before its arguments apply; then it follows its arguments. See the help patch of zel.artnet.controller for all attributes.",
					"id": "obj-26",
					"patching_rect": [
						15.0,
						560.0,
						860.0,
						40.0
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
						"obj-4",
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
						"obj-11",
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
						"obj-10",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-8",
						0
					],
					"destination": [
						"obj-10",
						1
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
						"obj-11",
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
						"obj-12",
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
						"obj-12",
						0
					],
					"destination": [
						"obj-11",
						1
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
						"obj-18",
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
						"obj-23",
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
						"obj-24",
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
						"obj-20",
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
						"obj-21",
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
						"obj-22",
						0
					],
					"destination": [
						"obj-14",
						0
					]
				}
			}
		]
	}
}
