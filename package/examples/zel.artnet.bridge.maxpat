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
			620.0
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
					"text": "Console to patch",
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
					"text": "A lighting console (or any Art-Net controller) sends universe 0; zel.artnet.in puts every frame that changed into the patch: its Port-Address from the middle outlet, then its channel values from the left one. Here the first 16 channels move the sliders and channels 1 to 3 are taken apart, to drive whatever the patch does with them. Set the console to send to this computer's address (or broadcast), and universe, subnet and net below to what it sends.",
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
					"numoutlets": 3,
					"text": "zel.artnet.in @universe 0 @num_universes 1",
					"outlettype": [
						"list",
						"int",
						""
					],
					"varname": "in",
					"id": "obj-3",
					"patching_rect": [
						15.0,
						140.0,
						310.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 2,
					"numoutlets": 2,
					"text": "zl slice 16",
					"outlettype": [
						"",
						""
					],
					"id": "obj-4",
					"patching_rect": [
						15.0,
						190.0,
						93.0,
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
					"varname": "faders",
					"size": 16,
					"setminmax": [
						0.0,
						255.0
					],
					"id": "obj-5",
					"patching_rect": [
						15.0,
						230.0,
						256.0,
						80.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "channels 1 to 16 of the frame",
					"id": "obj-6",
					"patching_rect": [
						280.0,
						230.0,
						250.0,
						20.0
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
					"id": "obj-7",
					"patching_rect": [
						15.0,
						330.0,
						100.0,
						22.0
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
					"varname": "channel_1",
					"id": "obj-8",
					"patching_rect": [
						15.0,
						365.0,
						50.0,
						22.0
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
					"varname": "channel_2",
					"id": "obj-9",
					"patching_rect": [
						75.0,
						365.0,
						50.0,
						22.0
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
					"varname": "channel_3",
					"id": "obj-10",
					"patching_rect": [
						135.0,
						365.0,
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
					"text": "channels 1, 2 and 3",
					"id": "obj-11",
					"patching_rect": [
						195.0,
						365.0,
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
					"varname": "port_address",
					"id": "obj-12",
					"patching_rect": [
						300.0,
						190.0,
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
					"text": "the Port-Address of the frame",
					"id": "obj-13",
					"patching_rect": [
						365.0,
						190.0,
						250.0,
						20.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 2,
					"numoutlets": 4,
					"text": "route source stats source_overflow",
					"outlettype": [
						"",
						"",
						"",
						""
					],
					"id": "obj-14",
					"patching_rect": [
						520.0,
						190.0,
						254.0,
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
						520.0,
						230.0,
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
					"varname": "last_source",
					"id": "obj-16",
					"patching_rect": [
						520.0,
						260.0,
						200.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "the newest sender: ip, Port-Address",
					"id": "obj-17",
					"patching_rect": [
						725.0,
						260.0,
						170.0,
						35.0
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
					"id": "obj-18",
					"patching_rect": [
						520.0,
						300.0,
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
					"varname": "stats",
					"id": "obj-19",
					"patching_rect": [
						520.0,
						330.0,
						200.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "received delivered coalesced out-of-order unwanted syncs-taken syncs-ignored",
					"id": "obj-20",
					"patching_rect": [
						725.0,
						330.0,
						170.0,
						35.0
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
					"id": "obj-21",
					"patching_rect": [
						520.0,
						370.0,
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
					"varname": "overflow",
					"id": "obj-22",
					"patching_rect": [
						520.0,
						400.0,
						200.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "senders not announced in the last second",
					"id": "obj-23",
					"patching_rect": [
						725.0,
						400.0,
						170.0,
						35.0
					]
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "print zel.artnet.in",
					"id": "obj-24",
					"patching_rect": [
						520.0,
						440.0,
						149.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "Messages",
					"fontface": 1,
					"id": "obj-25",
					"patching_rect": [
						15.0,
						420.0,
						200.0,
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
					"id": "obj-26",
					"patching_rect": [
						15.0,
						445.0,
						44.0,
						22.0
					]
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"text": "the latest frame again",
					"id": "obj-27",
					"patching_rect": [
						65.0,
						445.0,
						200.0,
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
					"text": "clear",
					"id": "obj-28",
					"patching_rect": [
						15.0,
						475.0,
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
					"text": "forget frames and senders",
					"id": "obj-29",
					"patching_rect": [
						65.0,
						475.0,
						200.0,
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
					"text": "stats",
					"varname": "ask_stats",
					"id": "obj-30",
					"patching_rect": [
						15.0,
						505.0,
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
					"text": "counts, to the right outlet",
					"id": "obj-31",
					"patching_rect": [
						65.0,
						505.0,
						200.0,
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
					"id": "obj-32",
					"patching_rect": [
						280.0,
						445.0,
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
					"attr": "subnet",
					"id": "obj-33",
					"patching_rect": [
						280.0,
						473.0,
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
					"attr": "net",
					"id": "obj-34",
					"patching_rect": [
						280.0,
						501.0,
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
					"attr": "changes_only",
					"id": "obj-35",
					"patching_rect": [
						280.0,
						529.0,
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
					"attr": "source_ip",
					"id": "obj-36",
					"patching_rect": [
						280.0,
						557.0,
						230.0,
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
						"obj-5",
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
						"obj-8",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-7",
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
						"obj-7",
						2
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
						"obj-3",
						1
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
						"obj-3",
						2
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
						"obj-18",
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
						"obj-19",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-14",
						2
					],
					"destination": [
						"obj-21",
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
						"obj-14",
						3
					],
					"destination": [
						"obj-24",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-26",
						0
					],
					"destination": [
						"obj-3",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-28",
						0
					],
					"destination": [
						"obj-3",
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
						"obj-3",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-32",
						0
					],
					"destination": [
						"obj-3",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-33",
						0
					],
					"destination": [
						"obj-3",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-34",
						0
					],
					"destination": [
						"obj-3",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-35",
						0
					],
					"destination": [
						"obj-3",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"obj-36",
						0
					],
					"destination": [
						"obj-3",
						0
					]
				}
			}
		]
	}
}
