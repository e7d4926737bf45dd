// removed when the wire layer lands
