// content_maker.h - the web page's maker of its pictures and modules (content_maker.cpp).
#pragma once

// Makes the pictures and modules of maker index of count (content_maker.cpp says which) into
// the program's file system, telling the page of each file as it is done
// (Module.velkMade(path)); 0, or 1 with a message on stderr.
int MakePageContent(int index, int count);
