trellox_fuzz(patterns lists)
