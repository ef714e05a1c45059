// Opening a list file: the patterns file, an extensions file or a filelist.
#pragma once

#include "platform/dirsearch.h"
#include "platform/fault.h"
#include "platform/textfile.h"

/// Opens path as DOS text into stream; with entry set, its current entry
/// inside the directory searched, path only naming it. Returns false with
/// code 6 "Can't open %s" (the path as given) when it cannot be opened.
bool openlist(const char* path, textfile*& stream, fault& f, const dirfind* entry = nullptr);

/// Opens name, an entry of the open directory dir (dirfind::dir), as
/// openlist opens an entry; with dir below 0, path as openlist opens it.
bool openlistat(const char* path, int dir, const char* name, textfile*& stream, fault& f);
