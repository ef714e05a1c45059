trellox_fuzz(exts lists)
