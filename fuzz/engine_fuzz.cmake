trellox_fuzz(engine scan)
