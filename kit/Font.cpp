#include "Font.h"

#include <algorithm>
#include <cctype>

namespace kit {

namespace {

bool containsWord(std::string text, const char* word)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text.find(word) != std::string::npos;
}

}

Font Font::named(const std::string& name, float size)
{
    Font font;
    font.size = size;
    auto dash = name.rfind('-');
    if (dash == std::string::npos || dash == 0) {
        font.family = name.empty() ? systemFamily() : name;
        return font;
    }
    // PostScript-style names: "Helvetica-Bold", "Helvetica-BoldOblique".
    font.family = name.substr(0, dash);
    font.bold = containsWord(name.substr(dash + 1), "bold");
    return font;
}

}
