// Decodes the icon PNGs once, at build time, into a C++ header of their pixels, so that the
// program gives its window the icon without decoding six images at every start.
//   icon_pixels OUTPUT.h INPUT.png...
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

void writeBytes(std::ofstream& out, const char* name, const unsigned char* bytes, size_t count)
{
    out << "inline const unsigned char " << name << "[] = {";
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < count; ++i) {
        if (i % 16 == 0)
            out << "\n    ";
        out << "0x" << digits[bytes[i] >> 4] << digits[bytes[i] & 15] << ',';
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
    std::ofstream out(output + ".tmp");
    out << "// Generated from the icon PNGs; do not edit.\n#pragma once\n\n"
           "struct EmbeddedIcon {\n    int width, height;\n"
           "    const unsigned char* rgb;    // width * height * 3 bytes, row by row\n"
           "    const unsigned char* alpha;  // width * height bytes\n};\n\n";
    std::string entries;
    for (int i = 2; i < argc; ++i) {
        wxImage image;
        if (!image.LoadFile(argv[i], wxBITMAP_TYPE_PNG)) {
            std::fprintf(stderr, "icon_pixels: cannot read %s as a PNG image\n", argv[i]);
            return 1;
        }
        if (!image.HasAlpha())
            image.InitAlpha();
        const size_t pixels = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
        const std::string index = std::to_string(i - 2);
        writeBytes(out, ("kIconRgb" + index).c_str(), image.GetData(), pixels * 3);
        writeBytes(out, ("kIconAlpha" + index).c_str(), image.GetAlpha(), pixels);
        entries += "    {" + std::to_string(image.GetWidth()) + ", " +
                   std::to_string(image.GetHeight()) + ", kIconRgb" + index + ", kIconAlpha" +
                   index + "},\n";
    }
    out << "\ninline const EmbeddedIcon kIcons[] = {\n" << entries << "};\n";
    out.close();
    if (!out || std::rename((output + ".tmp").c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "icon_pixels: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
