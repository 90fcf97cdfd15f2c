// content_maker.cpp - the web page's maker: the page's program run with --make (in the page's Web Worker, web/page/maker.js) paints every picture and writes both modules, the Linux build's bytes, telling the page of each as it is done.
//
// In the order the demo first wants them: the first module and the opening logo (the page
// offers Play once the first frame is ready), then the other pictures in storage order,
// which is the order of the scenes that load them, and the second module, which plays after
// the fade at the end of the greetings. The scores and the painters' two fonts are in the
// page's data (/scores, /fonts).
#include "web/content_maker.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/hosts/web_content.h"
#include "tools/artmaker/art_jobs.h"
#include "tools/artmaker/art_pictures.h"
#include "tools/modmaker/modmaker.h"

// clang-format off
EM_JS(void, WebMade, (const char *path), { Module.velkMade(UTF8ToString(path)); });
// clang-format on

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

int MakePageContent() {
    mkdir("/made", 0755);
    if (!MakeOneModule("/scores/fandiro.txt", "/fandiro.mod")) return 1;
    OpenArtFonts();
    for (int i = 0; i < PictureJobCount; ++i) {
        const std::string path = MadePicturePath(PictureJobs[i].slot);
        if (!MakePictureFile(PictureJobs[i], path)) return 1;
        WebMade(path.c_str());
    }
    return MakeOneModule("/scores/kolmarine8.txt", "/kolmarine8.xm") ? 0 : 1;
}
