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
			600.0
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
					"text": "Matrix presets to light",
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
					"text": "coll reads sample.dmxp, a file of two presets for an 8 x 16 matrix. Choose a preset: qz.set-matrix turns its line into one list column row 1 per cell that is on; each cell sets one channel of the controller to full, channel (row - 1) x 16 + column, so the 128 cells are 128 dimmers of one universe. The trigger first clears the frame and bangs the controller once the whole preset is in, so every preset goes out as one frame.",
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
					"text": "1",
					"varname": "preset_1",
					"id": "obj-3",
					"patching_rect": [
						15.0,
						135.0,
						40.0,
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
					"text": "2",
					"varname": "preset_2",
					"id": "obj-4",
					"patching_rect": [
						60.0,
						135.0,
						40.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "preset 1 (an X), preset 2 (a frame)",
					"id": "obj-5",
					"patching_rect": [
						105.0,
						135.0,
						300.0,
						20.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 3,
					"text": "t b i b",
					"outlettype": [
						"bang",
						"int",
						"bang"
					],
					"id": "obj-6",
					"patching_rect": [
						15.0,
						170.0,
						65.0,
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
					"text": "set 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
					"id": "obj-7",
					"patching_rect": [
						430.0,
						205.0,
						440.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "all 128 channels to 0, stored without sending",
					"id": "obj-8",
					"patching_rect": [
						430.0,
						230.0,
						440.0,
						20.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 4,
					"text": "coll sample.dmxp",
					"outlettype": [
						"",
						"",
						"",
						"bang"
					],
					"id": "obj-9",
					"patching_rect": [
						15.0,
						205.0,
						128.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"text": "qz.set-matrix",
					"outlettype": [
						""
					],
					"varname": "set_matrix",
					"id": "obj-10",
					"patching_rect": [
						15.0,
						245.0,
						107.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "print cells",
					"id": "obj-11",
					"patching_rect": [
						200.0,
						245.0,
						93.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 3,
					"text": "unpack 0 0 0",
					"outlettype": [
						"int",
						"int",
						"int"
					],
					"id": "obj-12",
					"patching_rect": [
						15.0,
						285.0,
						100.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 2,
					"numoutlets": 1,
					"text": "- 1",
					"outlettype": [
						"int"
					],
					"id": "obj-13",
					"patching_rect": [
						80.0,
						320.0,
						40.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 2,
					"numoutlets": 1,
					"text": "* 16",
					"outlettype": [
						"int"
					],
					"id": "obj-14",
					"patching_rect": [
						80.0,
						350.0,
						44.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 2,
					"numoutlets": 1,
					"text": "+",
					"outlettype": [
						"int"
					],
					"id": "obj-15",
					"patching_rect": [
						15.0,
						385.0,
						40.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 2,
					"numoutlets": 1,
					"text": "pack 0 255",
					"outlettype": [
						""
					],
					"id": "obj-16",
					"patching_rect": [
						15.0,
						420.0,
						86.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"text": "prepend setchannel",
					"outlettype": [
						""
					],
					"id": "obj-17",
					"patching_rect": [
						15.0,
						455.0,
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
					"text": "zel.artnet.controller @num_channels 128 @mode 0",
					"outlettype": [
						"bang"
					],
					"varname": "controller",
					"id": "obj-18",
					"patching_rect": [
						15.0,
						520.0,
						345.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "mode 0, \"On Bang Only\": the cells only store their channels; the bang from the trigger sends the frame.",
					"id": "obj-19",
					"patching_rect": [
						15.0,
						550.0,
						700.0,
						20.0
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
						"obj-6",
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
						"obj-6",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-6",
						2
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
						"obj-18",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-6",
						1
					],
					"destination": [
						"obj-9",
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
						"obj-10",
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
						"obj-12",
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
						"obj-11",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-12",
						1
					],
					"destination": [
						"obj-13",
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
						1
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
						"obj-17",
						0
					],
					"destination": [
						"obj-18",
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
						"obj-18",
						0
					]
				}
			}
		]
	}
}
