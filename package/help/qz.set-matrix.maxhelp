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
			820.0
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
						15.0,
						10.0,
						600.0,
						37.2
					],
					"text": "qz.set-matrix",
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
						15.0,
						48.0,
						930.0,
						36.0
					],
					"text": "convert .dmxp file to matrix. Each line of a DMX preset file (.dmxp), as a coll object outputs it, becomes one list column row 1 for every cell of an 8 x 16 matrix that the line switches on.",
					"linecount": 2,
					"id": "obj-2"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15.0,
						90.0,
						930.0,
						66.0
					],
					"text": "The .dmxp line: coll outputs the line's index, then the line's text; the object reads the text (the second atom) and ignores the index. The text is 8 rows of 34 characters, row 1 first. In each row the characters at offsets 1, 3, 5 ... 31 (counting from 0) are the 16 cells, column 1 first: a cell is on when its character is 1, any other character leaves it off. The characters in between (offsets 0, 2 ... 32) and the 34th character of each row are separators and are not read. A complete line has at least 270 characters; characters after that are not read, and a shorter text yields only the cells it holds.",
					"linecount": 4,
					"id": "obj-3"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15.0,
						200.0,
						930.0,
						36.0
					],
					"text": "Output, one list per switched-on cell, row by row: column (1 to 16), row (1 to 8), 1. Cells that are off send nothing, and nothing is remembered between lines. The object posts nothing to the Max Console, whatever the input.",
					"linecount": 2,
					"id": "obj-4"
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"patching_rect": [
						15.0,
						690.0,
						100.0,
						22.0
					],
					"text": "qz.set-matrix",
					"id": "obj-5"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15.0,
						262.0,
						290.0,
						21.0
					],
					"text": "a diagonal and a frame",
					"id": "obj-6"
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
					"patching_rect": [
						15.0,
						302.0,
						290.0,
						134.0
					],
					"text": "1 \"|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1| |1|0|1|1|0|0|0|0|0|0|0|0|0|0|0|1| |1|0|0|0|1|1|0|0|0|0|0|0|0|0|0|1| |1|0|0|0|0|0|1|1|0|0|0|0|0|0|0|1| |1|0|0|0|0|0|0|0|1|1|0|0|0|0|0|1| |1|0|0|0|0|0|0|0|0|0|1|1|0|0|0|1| |1|0|0|0|0|0|0|0|0|0|0|0|1|1|0|1| |1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|\"",
					"linecount": 9,
					"fontname": "Courier New",
					"id": "obj-7"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						325.0,
						262.0,
						290.0,
						21.0
					],
					"text": "every cell on: 128 lists, 1 1 1 to 16 8 1",
					"id": "obj-8"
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
					"patching_rect": [
						325.0,
						302.0,
						290.0,
						134.0
					],
					"text": "2 \"|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1| |1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1| |1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1| |1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1| |1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1| |1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1| |1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1| |1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|\"",
					"linecount": 9,
					"fontname": "Courier New",
					"id": "obj-9"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						635.0,
						262.0,
						290.0,
						21.0
					],
					"text": "only the first cell: 1 1 1",
					"id": "obj-10"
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
					"patching_rect": [
						635.0,
						302.0,
						290.0,
						134.0
					],
					"text": "3 \"|1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0| |0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0| |0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0| |0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0| |0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0| |0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0| |0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0| |0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|\"",
					"linecount": 9,
					"fontname": "Courier New",
					"id": "obj-11"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15.0,
						472.0,
						290.0,
						21.0
					],
					"text": "only the last cell: 16 8 1",
					"id": "obj-12"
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
					"patching_rect": [
						15.0,
						512.0,
						290.0,
						134.0
					],
					"text": "4 \"|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0| |0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0| |0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0| |0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0| |0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0| |0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0| |0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0| |0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1|\"",
					"linecount": 9,
					"fontname": "Courier New",
					"id": "obj-13"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						325.0,
						472.0,
						290.0,
						36.0
					],
					"text": "no 1 anywhere: 0, 2 to 9, letters and blanks leave a cell off, nothing is sent",
					"linecount": 2,
					"id": "obj-14"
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
					"patching_rect": [
						325.0,
						512.0,
						290.0,
						134.0
					],
					"text": "5 \"|0|2|x|9|a|.|-|5|0|2|x|9|a|.|-|5| |2|x|9|a|.|-|5|0|2|x|9|a|.|-|5|0| |x|9|a|.|-|5|0|2|x|9|a|.|-|5|0|2| |9|a|.|-|5|0|2|x|9|a|.|-|5|0|2|x| |a|.|-|5|0|2|x|9|a|.|-|5|0|2|x|9| |.|-|5|0|2|x|9|a|.|-|5|0|2|x|9|a| |-|5|0|2|x|9|a|.|-|5|0|2|x|9|a|.| |5|0|2|x|9|a|.|-|5|0|2|x|9|a|.|-|\"",
					"linecount": 9,
					"fontname": "Courier New",
					"id": "obj-15"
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
					"patching_rect": [
						640.0,
						470.0,
						124.0,
						22.0
					],
					"text": "kernel 1 0 0 0 0",
					"id": "obj-16"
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
					"patching_rect": [
						640.0,
						502.0,
						96.0,
						22.0
					],
					"text": "kernel 1 0 0",
					"id": "obj-17"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						780.0,
						462.0,
						170.0,
						96.0
					],
					"text": "kernel: its number of values is the length of each list (default 1 0 0, three). The values themselves are not used; extra atoms go out empty.",
					"linecount": 6,
					"id": "obj-18"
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
					"patching_rect": [
						15.0,
						730.0,
						180.0,
						22.0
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
						205.0,
						730.0,
						500.0,
						36.0
					],
					"text": "the last cell list sent (into the right inlet of a message box); connect the outlet to your matrix object",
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
						15.0,
						780.0,
						900.0,
						21.0
					],
					"text": "See also: coll, which reads the .dmxp file and outputs its lines; zel.artnet.controller.",
					"id": "obj-21"
				}
			}
		],
		"lines": [
			{
				"patchline": {
					"destination": [
						"obj-5",
						0
					],
					"source": [
						"obj-7",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-5",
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
						"obj-5",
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
						"obj-5",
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
						"obj-5",
						0
					],
					"source": [
						"obj-15",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-5",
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
						"obj-5",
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
						"obj-19",
						1
					],
					"source": [
						"obj-5",
						0
					]
				}
			}
		]
	}
}
