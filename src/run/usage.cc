// The usage screen, shown for any argument that is not an option.
#include "run/usage.h"

#include "platform/output.h"
#include "run/endrun.h"

// The marker picks the lead-in and is itself passed over by description + 1, so description must
// not be empty. "<" gives "Followed by the name of the file", ">" only "Followed by the ", and "&"
// neither.
void usageline(char letter, const char* description, const char* explanation, const char* example) {
  outprintf("  %c : ", letter);
  if (description[0] != '&') outprintf("Followed by the ");
  if (description[0] == '<') outprintf("name of the file");
  outprintf("%s\n  %s\n  For example : %c%s\n\n", description + 1, explanation, letter, example);
}

bool usagefault(fault& f) { return setfault(f, usagecode, "Take a look at the documentation !"); }

void showusage() {
  outprintf(
      "This program searches filenames in filelists\n"
      "It will, for example, find listed Trojan, viruses (& droppers), hacks ...\n"
      "Arguments :\n\n");
  // What follows "<" is joined on without a space, so this reads "name of the filelists
  // directory"; the other "<" texts bring their own leading space.
  usageline('D', "<lists directory", "All files will be scanned", "\\FILES");
  usageline('F', "< containing patterns", "Default : TRELX.DAT", "MYFILES.TXT");
  usageline('L', ">level of detection ([1, 3])",
            "Highest digit means smartest detection. Default : 2", "2");
  usageline('E', "< containing extensions",
            "Files (in filelists) with one of these ext. will be ignored", "TRELXEXT.DAT");
  // The run pauses a second time after the rest of the screen, in the error block of endrun, as
  // usagecode is not 0.
  waitkey();
  usageline('V', "&Verbose mode", "More information at run-time", "");
  outprintf(
      "In the patterns file each line must contain :\n<pattern>,<detail>\n"
      "For example : SCAN87, It's a hack !\n"
      "\"Extensions\" file : one extension per line, without period\n");
}
