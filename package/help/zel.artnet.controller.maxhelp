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
			970.0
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
					"text": "zel.artnet.controller",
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
						900.0,
						36.0
					],
					"text": "Sends the box's DMX channel values as Art-Net: one ArtDmx packet per 512-channel universe, over UDP port 6454, to consecutive Port-Addresses. Every output bangs the outlet.",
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
						420.0,
						24.2
					],
					"text": "Channel input",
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
					"outlettype": [
						""
					],
					"patching_rect": [
						15.0,
						118.0,
						40.0,
						22.0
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
						140.0,
						118.0,
						310.0,
						21.0
					],
					"text": "bang: send every channel now, in every output mode",
					"id": "obj-5"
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
						158.0,
						68.0,
						22.0
					],
					"text": "10 20 30",
					"id": "obj-6"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						140.0,
						158.0,
						310.0,
						36.0
					],
					"text": "list: channels 1, 2, 3 and on; each value rounded and clamped to 0 to 255",
					"linecount": 2,
					"id": "obj-7"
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
						198.0,
						33.0,
						22.0
					],
					"text": "127",
					"id": "obj-8"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						140.0,
						198.0,
						310.0,
						21.0
					],
					"text": "int: channel 1",
					"id": "obj-9"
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
						238.0,
						47.0,
						22.0
					],
					"text": "127.5",
					"id": "obj-10"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						140.0,
						238.0,
						310.0,
						36.0
					],
					"text": "float: channel 1, rounded to the nearest integer (128)",
					"linecount": 2,
					"id": "obj-11"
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
						278.0,
						103.0,
						22.0
					],
					"text": "channel 5 255",
					"id": "obj-12"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						140.0,
						278.0,
						310.0,
						36.0
					],
					"text": "channel <index> <value>: one channel, index 1 to the channel count",
					"linecount": 2,
					"id": "obj-13"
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
						318.0,
						110.0,
						22.0
					],
					"text": "set 255 128 64",
					"id": "obj-14"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						140.0,
						318.0,
						310.0,
						21.0
					],
					"text": "set: store a list like list does, but never send",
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
						15.0,
						358.0,
						124.0,
						22.0
					],
					"text": "setchannel 2 128",
					"id": "obj-16"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						140.0,
						358.0,
						310.0,
						36.0
					],
					"text": "setchannel <index> <value>: store one channel, never send",
					"linecount": 2,
					"id": "obj-17"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						470.0,
						90.0,
						460.0,
						24.2
					],
					"text": "Output modes (attribute mode)",
					"fontsize": 14.0,
					"fontface": 1,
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
						470.0,
						118.0,
						54.0,
						22.0
					],
					"text": "mode 0",
					"id": "obj-19"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						575.0,
						118.0,
						360.0,
						21.0
					],
					"text": "On Bang Only: input is stored; only bang sends",
					"id": "obj-20"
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
						470.0,
						158.0,
						54.0,
						22.0
					],
					"text": "mode 1",
					"id": "obj-21"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						575.0,
						158.0,
						360.0,
						36.0
					],
					"text": "On Update Only: every list, channel, int or float input sends",
					"linecount": 2,
					"id": "obj-22"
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
						470.0,
						198.0,
						54.0,
						22.0
					],
					"text": "mode 2",
					"id": "obj-23"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						575.0,
						198.0,
						360.0,
						36.0
					],
					"text": "On Change Only: input sends only when it changed a stored value",
					"linecount": 2,
					"id": "obj-24"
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
						470.0,
						238.0,
						54.0,
						22.0
					],
					"text": "mode 3",
					"id": "obj-25"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						575.0,
						238.0,
						360.0,
						36.0
					],
					"text": "Automatic (the default): as On Change Only, and also every 4000 ms",
					"linecount": 2,
					"id": "obj-26"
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
						470.0,
						278.0,
						54.0,
						22.0
					],
					"text": "mode 4",
					"id": "obj-27"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						575.0,
						278.0,
						360.0,
						36.0
					],
					"text": "Forced Framerate: sends at the framerate attribute's rate; input by itself sends nothing",
					"linecount": 2,
					"id": "obj-28"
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
						470.0,
						318.0,
						96.0,
						22.0
					],
					"text": "framerate 30",
					"id": "obj-29"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						575.0,
						318.0,
						360.0,
						36.0
					],
					"text": "framerate: outputs per second in Forced Framerate, 0.001 to 44 (default 44)",
					"linecount": 2,
					"id": "obj-30"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						470.0,
						362.0,
						470.0,
						66.0
					],
					"text": "Setting mode 3 or 4 sends at once and starts the clock; re-setting it restarts the period. Setting blackout sends at once except in modes 0 and 4. Nothing is sent while enabled is 0, and a stopped clock starts again only when mode is set.",
					"linecount": 4,
					"id": "obj-31"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15.0,
						410.0,
						420.0,
						24.2
					],
					"text": "Setup",
					"fontsize": 14.0,
					"fontface": 1,
					"id": "obj-32"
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
						438.0,
						117.0,
						22.0
					],
					"text": "num_universes 2",
					"id": "obj-33"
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
						142.0,
						438.0,
						124.0,
						22.0
					],
					"text": "num_channels 600",
					"id": "obj-34"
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
						276.0,
						438.0,
						152.0,
						22.0
					],
					"text": "unicast_ip 127.0.0.1",
					"id": "obj-35"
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
						468.0,
						75.0,
						22.0
					],
					"text": "enabled 1",
					"id": "obj-36"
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
						100.0,
						468.0,
						82.0,
						22.0
					],
					"text": "blackout 0",
					"id": "obj-37"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15.0,
						498.0,
						440.0,
						36.0
					],
					"text": "The number of universes and the number of channels set the same thing: num_channels 600 makes 2 universes.",
					"linecount": 2,
					"id": "obj-38"
				}
			},
			{
				"box": {
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 1,
					"outlettype": [
						"bang"
					],
					"patching_rect": [
						15.0,
						550.0,
						160.0,
						22.0
					],
					"text": "zel.artnet.controller",
					"id": "obj-39"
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
					"patching_rect": [
						15.0,
						586.0,
						24.0,
						24.0
					],
					"id": "obj-40"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						47.0,
						588.0,
						400.0,
						36.0
					],
					"text": "bang on packet send: one bang per output, after all its universes left",
					"linecount": 2,
					"id": "obj-41"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						470.0,
						440.0,
						470.0,
						24.2
					],
					"text": "Attributes (category Settings in the inspector)",
					"fontsize": 14.0,
					"fontface": 1,
					"id": "obj-42"
				}
			},
			{
				"box": {
					"attr": "universe",
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"parameter_enable": 0,
					"patching_rect": [
						470.0,
						468.0,
						230.0,
						22.0
					],
					"id": "obj-43"
				}
			},
			{
				"box": {
					"attr": "subnet",
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"parameter_enable": 0,
					"patching_rect": [
						470.0,
						496.0,
						230.0,
						22.0
					],
					"id": "obj-44"
				}
			},
			{
				"box": {
					"attr": "net",
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"parameter_enable": 0,
					"patching_rect": [
						470.0,
						524.0,
						230.0,
						22.0
					],
					"id": "obj-45"
				}
			},
			{
				"box": {
					"attr": "num_universes",
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"parameter_enable": 0,
					"patching_rect": [
						470.0,
						552.0,
						230.0,
						22.0
					],
					"id": "obj-46"
				}
			},
			{
				"box": {
					"attr": "num_channels",
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"parameter_enable": 0,
					"patching_rect": [
						470.0,
						580.0,
						230.0,
						22.0
					],
					"id": "obj-47"
				}
			},
			{
				"box": {
					"attr": "unicast",
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"parameter_enable": 0,
					"patching_rect": [
						470.0,
						608.0,
						230.0,
						22.0
					],
					"id": "obj-48"
				}
			},
			{
				"box": {
					"attr": "unicast_ip",
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"parameter_enable": 0,
					"patching_rect": [
						470.0,
						636.0,
						230.0,
						22.0
					],
					"id": "obj-49"
				}
			},
			{
				"box": {
					"attr": "alt_broadcast_ip",
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"parameter_enable": 0,
					"patching_rect": [
						710.0,
						468.0,
						230.0,
						22.0
					],
					"id": "obj-50"
				}
			},
			{
				"box": {
					"attr": "enabled",
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"parameter_enable": 0,
					"patching_rect": [
						710.0,
						496.0,
						230.0,
						22.0
					],
					"id": "obj-51"
				}
			},
			{
				"box": {
					"attr": "blackout",
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"parameter_enable": 0,
					"patching_rect": [
						710.0,
						524.0,
						230.0,
						22.0
					],
					"id": "obj-52"
				}
			},
			{
				"box": {
					"attr": "sync_universes",
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"parameter_enable": 0,
					"patching_rect": [
						710.0,
						552.0,
						230.0,
						22.0
					],
					"id": "obj-53"
				}
			},
			{
				"box": {
					"attr": "mode",
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"parameter_enable": 0,
					"patching_rect": [
						710.0,
						580.0,
						230.0,
						22.0
					],
					"id": "obj-54"
				}
			},
			{
				"box": {
					"attr": "framerate",
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"outlettype": [
						""
					],
					"parameter_enable": 0,
					"patching_rect": [
						710.0,
						608.0,
						230.0,
						22.0
					],
					"id": "obj-55"
				}
			},
			{
				"box": {
					"maxclass": "attrui",
					"numinlets": 1,
					"numoutlets": 1,
					"patching_rect": [
						710.0,
						636.0,
						230.0,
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
						470.0,
						675.0,
						470.0,
						81.0
					],
					"text": "Destination: by default each box sends by unicast to 127.0.0.1. With unicast off it broadcasts to 2.255.255.255, or to 10.255.255.255 when alt_broadcast_ip is on. Universe k of the box (k from 0) goes to Port-Address net x 256 + subnet x 16 + universe + k. sync_universes is kept for patches that set it; it does not change what is sent.",
					"linecount": 5,
					"id": "obj-56"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						470.0,
						775.0,
						470.0,
						36.0
					],
					"text": "A new box sends its 512 zero channels once to 127.0.0.1 while it starts in mode 3, before its arguments (for example @mode 4 @num_universes 4) apply.",
					"linecount": 2,
					"id": "obj-57"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15.0,
						630.0,
						430.0,
						24.2
					],
					"text": "Errors, shown here on purpose",
					"fontsize": 14.0,
					"fontface": 1,
					"id": "obj-58"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15.0,
						656.0,
						430.0,
						36.0
					],
					"text": "Each of these boxes posts an error line to the Max Console and changes nothing. Out-of-range values are clipped or clamped silently instead.",
					"linecount": 2,
					"id": "obj-59"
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
						715.0,
						103.0,
						22.0
					],
					"text": "channel 0 255",
					"varname": "error_channel_index",
					"id": "obj-60"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						175.0,
						715.0,
						280.0,
						36.0
					],
					"text": "Index outside 1 to the channel count: \"Invalid channel index, greater than channel count\"",
					"linecount": 2,
					"id": "obj-61"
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
						767.0,
						159.0,
						22.0
					],
					"text": "setchannel 20000000 1",
					"varname": "error_setchannel_index",
					"id": "obj-62"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						175.0,
						767.0,
						280.0,
						36.0
					],
					"text": "The same for setchannel: \"Invalid channel index, greater than channel count\"",
					"linecount": 2,
					"id": "obj-63"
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
						819.0,
						61.0,
						22.0
					],
					"text": "1 foo 3",
					"varname": "error_list_item",
					"id": "obj-64"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						175.0,
						819.0,
						280.0,
						36.0
					],
					"text": "A symbol in a list: \"Invalid input list, contains an non-numeric item\"",
					"linecount": 2,
					"id": "obj-65"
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
						871.0,
						110.0,
						22.0
					],
					"text": "unicast_ip foo",
					"varname": "error_unicast_ip",
					"id": "obj-66"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						175.0,
						871.0,
						280.0,
						36.0
					],
					"text": "Not an IPv4 address: \"foo is not a valid IP address\"; the address stays as it was",
					"linecount": 2,
					"id": "obj-67"
				}
			},
			{
				"box": {
					"maxclass": "comment",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						15.0,
						930.0,
						900.0,
						21.0
					],
					"text": "See also: qz.set-matrix, which turns .dmxp preset lines into cell lists for a matrix.",
					"id": "obj-68"
				}
			}
		],
		"lines": [
			{
				"patchline": {
					"destination": [
						"obj-40",
						0
					],
					"source": [
						"obj-39",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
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
						"obj-39",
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
						"obj-39",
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
						"obj-39",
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
						"obj-39",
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
						"obj-39",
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
						"obj-39",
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
						"obj-39",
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
						"obj-39",
						0
					],
					"source": [
						"obj-21",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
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
						"obj-39",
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
						"obj-39",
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
						"obj-39",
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
						"obj-39",
						0
					],
					"source": [
						"obj-33",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
						0
					],
					"source": [
						"obj-34",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
						0
					],
					"source": [
						"obj-35",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
						0
					],
					"source": [
						"obj-36",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
						0
					],
					"source": [
						"obj-37",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
						0
					],
					"source": [
						"obj-43",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
						0
					],
					"source": [
						"obj-44",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
						0
					],
					"source": [
						"obj-45",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
						0
					],
					"source": [
						"obj-46",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
						0
					],
					"source": [
						"obj-47",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
						0
					],
					"source": [
						"obj-48",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
						0
					],
					"source": [
						"obj-49",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
						0
					],
					"source": [
						"obj-50",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
						0
					],
					"source": [
						"obj-51",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
						0
					],
					"source": [
						"obj-52",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
						0
					],
					"source": [
						"obj-53",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
						0
					],
					"source": [
						"obj-54",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
						0
					],
					"source": [
						"obj-55",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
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
						"obj-39",
						0
					],
					"source": [
						"obj-60",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
						0
					],
					"source": [
						"obj-62",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
						0
					],
					"source": [
						"obj-64",
						0
					]
				}
			},
			{
				"patchline": {
					"destination": [
						"obj-39",
						0
					],
					"source": [
						"obj-66",
						0
					]
				}
			}
		]
	}
}
