/*
 * Builds report text in memory and writes it to the file in large pieces. A failed write sets a
 * lasting flag, after which further text is dropped.
 */
#include "shell/report_text.h"

#include <charconv>

namespace shell {

void FlushReport(ReportText& out) {
    if (!out.failed &&
        std::fwrite(out.text.data(), 1, out.text.size(), out.file) != out.text.size())
        out.failed = true;
    out.text.clear();
}

void EndRow(ReportText& out) {
    out.text += '\n';
    if (out.text.size() > (1 << 20)) FlushReport(out);
}

void PutInt(std::string& out, long v) {
    // Ample for a 64-bit value, at most 20 characters with its sign.
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, v).ptr);
}

void PrintNumber(std::string& out, double v) {
    char text[40];
    if (v == 0) v = 0;  // a negative zero is written as 0
    out += ',';
    out.append(text, std::to_chars(text, text + sizeof text, v, std::chars_format::general, 9).ptr);
}

// Without a precision to_chars gives the shortest text that reads back as the same double.
void PrintPrecise(std::string& out, double v) {
    char text[32];
    if (v == 0) v = 0;  // a negative zero is written as 0
    out += ',';
    out.append(text, std::to_chars(text, text + sizeof text, v).ptr);
}

void PutSupportPlace(std::string& out, int node, int direction) {
    out += ",,";
    PutInt(out, node);
    out += ',';
    PutInt(out, direction);
}

}  // namespace shell
