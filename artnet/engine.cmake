# transport, core and controller
