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
			700.0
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
					"text": "zel.artnet: Art-Net lighting control",
					"fontsize": 24.0,
					"fontface": 1,
					"id": "obj-1",
					"patching_rect": [
						15.0,
						10.0,
						900.0,
						37.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "Four objects. zel.artnet.controller sends DMX channel values as Art-Net; zel.artnet.in receives them; zel.artnet.nodes lists the Art-Net nodes on the network; qz.set-matrix turns the lines of a .dmxp preset file into matrix cells. All boxes of one Max share one socket on UDP port 6454, so a controller sending to 127.0.0.1 reaches an in box of the same Max: this patch works without any network. Alt-click a box for its help patch.",
					"id": "obj-2",
					"patching_rect": [
						15.0,
						50.0,
						900.0,
						65.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "Send and receive",
					"fontface": 1,
					"id": "obj-3",
					"patching_rect": [
						15.0,
						130.0,
						600.0,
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
					"text": "255 128 64 32",
					"varname": "send_list",
					"id": "obj-4",
					"patching_rect": [
						15.0,
						155.0,
						107.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "channels 1 to 4",
					"id": "obj-5",
					"patching_rect": [
						130.0,
						155.0,
						150.0,
						20.0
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
					"id": "obj-6",
					"patching_rect": [
						15.0,
						190.0,
						163.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 3,
					"text": "zel.artnet.in",
					"outlettype": [
						"list",
						"int",
						""
					],
					"varname": "in",
					"id": "obj-7",
					"patching_rect": [
						15.0,
						250.0,
						107.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 2,
					"numoutlets": 2,
					"text": "zl slice 8",
					"outlettype": [
						"",
						""
					],
					"id": "obj-8",
					"patching_rect": [
						15.0,
						285.0,
						86.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "multislider",
					"numinlets": 1,
					"numoutlets": 2,
					"outlettype": [
						"",
						""
					],
					"parameter_enable": 0,
					"varname": "received",
					"size": 8,
					"setminmax": [
						0.0,
						255.0
					],
					"id": "obj-9",
					"patching_rect": [
						15.0,
						320.0,
						200.0,
						60.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "the first 8 channels, as they came back",
					"id": "obj-10",
					"patching_rect": [
						220.0,
						320.0,
						250.0,
						20.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "Find nodes",
					"fontface": 1,
					"id": "obj-11",
					"patching_rect": [
						480.0,
						130.0,
						600.0,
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
					"text": "bang",
					"varname": "poll",
					"id": "obj-12",
					"patching_rect": [
						480.0,
						155.0,
						44.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"text": "zel.artnet.nodes @timeout 1000",
					"outlettype": [
						""
					],
					"varname": "nodes",
					"id": "obj-13",
					"patching_rect": [
						480.0,
						190.0,
						226.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 2,
					"numoutlets": 3,
					"text": "route node done",
					"outlettype": [
						"",
						"",
						""
					],
					"id": "obj-14",
					"patching_rect": [
						480.0,
						225.0,
						121.0,
						22.0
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
					"id": "obj-15",
					"patching_rect": [
						480.0,
						260.0,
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
					"varname": "node",
					"id": "obj-16",
					"patching_rect": [
						480.0,
						290.0,
						440.0,
						22.0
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
					"id": "obj-17",
					"patching_rect": [
						700.0,
						260.0,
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
					"varname": "found",
					"id": "obj-18",
					"patching_rect": [
						700.0,
						225.0,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "a process does not answer its own polls: what is listed here are the other Art-Net programs and nodes",
					"id": "obj-19",
					"patching_rect": [
						480.0,
						320.0,
						440.0,
						35.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "Presets to cells",
					"fontface": 1,
					"id": "obj-20",
					"patching_rect": [
						15.0,
						410.0,
						600.0,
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
					"text": "1 \"|1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1| |1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1| |1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1| |1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1| |1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1| |1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1| |1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1| |1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1|\"",
					"varname": "preset_line",
					"id": "obj-21",
					"patching_rect": [
						15.0,
						435.0,
						900.0,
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
					"id": "obj-22",
					"patching_rect": [
						15.0,
						470.0,
						107.0,
						22.0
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
					"id": "obj-23",
					"patching_rect": [
						15.0,
						505.0,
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
					"varname": "last_cell",
					"id": "obj-24",
					"patching_rect": [
						15.0,
						535.0,
						120.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "the last cell: column row 1",
					"id": "obj-25",
					"patching_rect": [
						140.0,
						535.0,
						300.0,
						20.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "Examples (in the examples folder of the package): zel.artnet.chase.maxpat, a 16-fixture RGB chase; zel.artnet.bridge.maxpat, a console into the patch; zel.artnet.browser.maxpat, a node browser; qz.set-matrix.presets.maxpat, matrix presets from coll and sample.dmxp to a controller.",
					"id": "obj-26",
					"patching_rect": [
						15.0,
						580.0,
						900.0,
						50.0
					]
				}
			}
		],
		"lines": [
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
						"obj-7",
						0
					],
					"destination": [
						"obj-8",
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
						"obj-9",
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
						"obj-14",
						1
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
						"obj-21",
						0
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
						"obj-23",
						0
					],
					"destination": [
						"obj-24",
						0
					]
				}
			}
		]
	}
}
