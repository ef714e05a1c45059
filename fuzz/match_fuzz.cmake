trellox_fuzz(match match)
