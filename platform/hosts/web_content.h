// web_content.h - the web page's made content: the pictures and modules that the page makes while the demo runs, reached by the program as files.
//
// The page carries no pictures and no modules: its maker (web/content_maker.cpp, in a Web
// Worker) paints and writes them from the scores, and the page writes each, as it is done,
// into the file system of every run: a module as the desktop has it beside the program
// (LibraryFolder() + name), a picture as /made/picture-NN.bmp. A program that wants one
// that is not there yet waits for it, handing the browser its turn, as a slow load would:
// the timeline's clock runs on, so the scene after the wait catches up by dropping presents
// and the pictures stay with the music.
#pragma once

#include <string>

// The file a made picture lies in: /made/picture-NN.bmp, NN its slot.
std::string MadePicturePath(int slot);

// Returns once the file at path is there (at once when it is).
void WaitForMadeFile(const char *path);
