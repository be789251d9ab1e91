// Decodes the icon PNGs once, at build time, into a C++ header of their pixels in the form the
// window system takes them, so that the program gives its window the icon without decoding or
// converting six images at every start.
//   icon_pixels OUTPUT.h INPUT.png...
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Writes the list of icons in the form the X11 window property of a window's icons takes: for
// each icon its width, its height and its pixels, row by row, each as 0xAARRGGBB.
void writeIcons(std::ofstream& out, const std::vector<uint32_t>& items)
{
    out << "inline const uint32_t kWindowIcon[] = {";
    char item[24];
    for (size_t i = 0; i < items.size(); ++i) {
        std::snprintf(item, sizeof item, "%s0x%08x,", i % 8 == 0 ? "\n    " : " ",
                      static_cast<unsigned>(items[i]));
        out << item;
    }
    out << "\n};\n";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.h INPUT.png...\n", argv[0]);
        return 2;
    }
    wxInitializer toolkit;
    wxImage::AddHandler(new wxPNGHandler);
    wxLog::EnableLogging(false);

    const std::string output = argv[1];
    std::vector<uint32_t> items;
    for (int i = 2; i < argc; ++i) {
        wxImage image;
        if (!image.LoadFile(argv[i], wxBITMAP_TYPE_PNG)) {
            std::fprintf(stderr, "icon_pixels: cannot read %s as a PNG image\n", argv[i]);
            return 1;
        }
        if (!image.HasAlpha())
            image.InitAlpha();
        items.push_back(static_cast<uint32_t>(image.GetWidth()));
        items.push_back(static_cast<uint32_t>(image.GetHeight()));
        const unsigned char* rgb = image.GetData();
        const unsigned char* alpha = image.GetAlpha();
        const size_t pixels = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
        for (size_t p = 0; p < pixels; ++p)
            items.push_back(uint32_t(alpha[p]) << 24 | uint32_t(rgb[3 * p]) << 16 |
                            uint32_t(rgb[3 * p + 1]) << 8 | rgb[3 * p + 2]);
    }
    std::ofstream out(output + ".tmp");
    out << "// Generated from the icon PNGs; do not edit.\n#pragma once\n\n#include <cstdint>\n\n"
           "// The icons in the order of their images, as a window's icon property lists them.\n";
    writeIcons(out, items);
    out.close();
    if (!out || std::rename((output + ".tmp").c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "icon_pixels: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
