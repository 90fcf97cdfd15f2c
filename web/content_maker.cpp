// content_maker.cpp - the web page's maker: the page's program run with --make (in the page's Web Worker, web/page/maker.js) paints every picture and writes both modules, the Linux build's bytes, telling the page of each as it is done.
//
// In the order the demo first wants them: the first module and the opening logo (the page
// offers Play once the first frame is ready), then the other pictures in storage order,
// which is the order of the scenes that load them, and the second module, which plays after
// the fade at the end of the greetings. Several makers may share the work, each in its own
// worker: maker K of N makes every Nth of these, from the Kth on, so that two of them make
// the first module and the logo at the same time. The scores and the painters' two fonts are in the
// page's data (/scores, /fonts).
#include "web/content_maker.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/hosts/web_bridge.h"
#include "platform/hosts/web_content.h"
#include "tools/artmaker/art_jobs.h"
#include "tools/artmaker/art_pictures.h"
#include "tools/modmaker/modmaker.h"

namespace {

bool MakeOneModule(const char *score, const char *out) {
    std::string error;
    if (!MakeModule(score, out, error)) {
        std::fprintf(stderr, "velkaroshin: %s\n", error.c_str());
        return false;
    }
    WebMade(out);
    return true;
}

}  // namespace

int MakePageContent(int index, int count) {
    if (count < 1 || index < 0 || index >= count) {
        std::fprintf(stderr, "velkaroshin: no maker %d of %d\n", index, count);
        return 1;
    }
    mkdir("/made", 0755);
    // The work in order: the first module, every picture, the second module.
    const int items = PictureJobCount + 2;
    bool fontsOpen = false;
    for (int item = index; item < items; item += count) {
        if (item == 0) {
            if (!MakeOneModule("/scores/fandiro.txt", "/fandiro.mod")) return 1;
        } else if (item == items - 1) {
            if (!MakeOneModule("/scores/kolmarine8.txt", "/kolmarine8.xm")) return 1;
        } else {
            if (!fontsOpen) OpenArtFonts();
            fontsOpen = true;
            const PictureJob &job = PictureJobs[item - 1];
            const std::string path = MadePicturePath(job.slot);
            if (!MakePictureFile(job, path)) return 1;
            WebMade(path.c_str());
        }
    }
    return 0;
}
