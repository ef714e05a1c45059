trellox_fuzz(filelist scan)
