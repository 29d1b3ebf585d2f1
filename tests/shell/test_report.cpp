// The CSV report of batch mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "model/builder.h"
#include "model/scheme.h"
#include "shell/shell.h"

namespace {

std::string ReportText() {
    std::FILE* f = std::tmpfile();
    EXPECT_TRUE(shell::WriteReport(f));
    std::string text;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
}

// A zero that the records or the analysis hold as negative is written 0:
// "-0" reads as a value, and a comparison of reports would trip on it.
TEST(Report, NegativeZeroIsWrittenAsZero) {
    model::InitScheme();
    model::Scheme.DofPerNode = 3;
    model::AddNode(0, 0);
    model::AddNode(1000, 0);
    model::AddRod(1, 2, 10);
    model::AddSupport(1, 1);
    model::NodeRecord node = model::Node(2);
    node.UX = -0.0f;
    node.UY = -0.0f;
    model::PutNode(2, node);
    model::SupportRecord support = model::Support(1);
    support.reaction = -0.0f;
    model::PutSupport(1, support);
    model::ElementRecord rod = model::Element(1);
    rod.N = -0.0f;
    model::PutElement(1, rod);
    std::string text = ReportText();
    EXPECT_EQ(text.find("-0"), std::string::npos) << text;
    EXPECT_NE(text.find("node,2,,,,0,0,0,"), std::string::npos) << text;
}

}  // namespace
