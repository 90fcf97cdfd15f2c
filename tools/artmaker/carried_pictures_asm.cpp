// carried_pictures_asm.cpp - the assembler file that links the painted pictures into the program.
#include "tools/artmaker/carried_pictures_asm.h"

#include <cstdio>
#include <filesystem>

// The assembler source is built as one string, then written in a single call. It opens with macros
// that the C preprocessor settles for the target when the file is assembled, so the same text
// serves each platform. One block of labels and .incbin follows for each entry of the picture
// list. The maker saves its pictures under the names PictureFileName gives, and the .incbin lines
// use the same function, so the two agree; slot 7 is picture-07.bmp.
std::string PictureFileName(int slot) {
    char name[32];
    std::snprintf(name, sizeof name, "picture-%02d.bmp", slot);
    return name;
}

// A path as an assembler string: backslashes and quotes escaped.
static std::string AsmString(const std::string &text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// One picture: its bytes between a start and an end label, both global to the assembler
// and hidden from other modules, each with its size (which WebAssembly needs).
static std::string PictureLines(const std::string &name, const std::string &file) {
    // The end label directly follows the included bytes, so end minus start is the picture's
    // length.
    const std::string start = "VelkPicture" + name, end = start + "End";
    return "        .balign 4\n"
           "        .globl " +
           start +
           "\n"
           "        .globl " +
           end +
           "\n"
           "        VELK_HIDDEN(" +
           start +
           ")\n"
           "        VELK_HIDDEN(" +
           end + ")\n" + start +
           ":\n"
           "        .incbin " +
           AsmString(file) + "\n" + end + ":\n        VELK_SIZE(" + start + ", " + end + ")\n";
}

bool WriteCarriedPicturesAsm(const std::string &dir) {
    std::error_code error;
    // An absolute path lets .incbin find the pictures whatever folder the assembler runs in; if it
    // cannot be had, dir is used as given.
    std::filesystem::path folder = std::filesystem::absolute(dir, error);
    if (error) folder = dir;
    std::string text =
        "/* carried_pictures_data.S - written by the art maker beside the pictures it painted: "
        "their BMP file images. */\n"
        "#if defined(__ELF__)\n"
        "#define VELK_HIDDEN(symbol) .hidden symbol\n"
        "#define VELK_SIZE(symbol, end)\n"
        "        .section .rodata.velk_pictures,\"a\"\n"
        "#elif defined(__wasm__)\n"
        "/* WebAssembly (the web page): every data symbol needs its size. */\n"
        "#define VELK_HIDDEN(symbol) .hidden symbol\n"
        "#define VELK_SIZE(symbol, end) .size symbol, end - symbol; .size end, 0\n"
        "        .section .rodata.velk_pictures,\"\",@\n"
        "#else\n"
        "/* Windows: read-only data; symbols are local to the module unless exported. */\n"
        "#define VELK_HIDDEN(symbol)\n"
        "#define VELK_SIZE(symbol, end)\n"
        "        .section .rdata,\"dr\"\n"
        "#endif\n";
// The list expands this macro for each picture, so the blocks follow the list's order.
#define VELK_PICTURE(slot, name, width, height, bits)                                              \
    text += PictureLines(#name, (folder / PictureFileName(slot)).string());
#include "assets/picture_list.h"
    // On ELF this empty section tells the linker that the object needs no executable stack.
    text +=
        "#if defined(__ELF__)\n"
        "        .section .note.GNU-stack,\"\",%progbits\n"
        "#endif\n";
    const std::string path = (folder / CarriedPicturesAsmName).string();
    std::FILE *f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Buffered bytes may reach the disk only at the close, so its failure counts as well. fclose
    // stands first in the condition so that the file is closed even after a short write.
    if (f != nullptr) ok = (std::fclose(f) == 0) && ok;
    if (!ok) std::fprintf(stderr, "artmaker: cannot write %s\n", path.c_str());
    return ok;
}
