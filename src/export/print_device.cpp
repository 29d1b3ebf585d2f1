// CUPS and cairo behind the printer dialog. The default destination comes
// from CUPS (lpoptions, the environment and the scheduler, as every CUPS
// program finds it); its default resolution and media give the printer
// pixels and the printable area. A sheet is a one-page PDF whose user space
// is scaled to printer pixels from the printable area's top-left corner, so
// the plot's pixel coordinates are drawn as they come, in black lines one
// printer pixel wide.
#include <cups/cups.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>

#include "export/print_device.h"

namespace exporter {

// What the module's table holds (the table is at the end).
bool DeviceReadDefaultPrinter(PrinterSetup& setup, std::string& reason);
bool DeviceBeginSheet(const PrinterSetup& setup, std::string& error);
void DeviceSheetMoveTo(long px, long py);
void DeviceSheetLineTo(long px, long py);
bool DeviceFinishSheet(std::string& pdf, std::string& error);
void DeviceAbandonSheet();
bool DeviceSubmitSheet(const std::string& destination, const std::string& title,
                       const std::string& pdf, std::string& error);

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
// A path is stroked in parts so that a huge picture does not build one
// enormous path in memory.
constexpr long kSegmentsPerStroke = 4096;

struct SheetState {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    std::string pdf;
    long segments = 0;
    bool havePoint = false;
};

SheetState sheet;

cairo_status_t AppendPdf(void*, const unsigned char* data, unsigned int length) {
    sheet.pdf.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void UseFallbackPage(PrinterSetup& setup) {
    setup.dpiX = setup.dpiY = 600;
    setup.mediaWidthMm = 210;
    setup.mediaLengthMm = 297;
    setup.leftMm = (210 - 203.2) / 2;
    setup.topMm = (297 - 278.1) / 2;
    setup.pageWidthPx = static_cast<float>(203.2 / 25.4 * 600);
    setup.pageLengthPx = static_cast<float>(278.1 / 25.4 * 600);
}

// The destination's default resolution in dots per inch; false when it
// reports none.
bool DefaultResolution(cups_dest_t* dest, cups_dinfo_t* info, float& dpiX, float& dpiY) {
    ipp_attribute_t* attr =
        cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
    if (!attr || ippGetValueTag(attr) != IPP_TAG_RESOLUTION) return false;
    int yres = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    int xres = ippGetResolution(attr, 0, &yres, &units);
    double factor = units == IPP_RES_PER_CM ? 2.54 : 1.0;
    dpiX = static_cast<float>(std::max(1.0, xres * factor));
    dpiY = static_cast<float>(std::max(1.0, yres * factor));
    return true;
}

void ReadPage(cups_dest_t* dest, PrinterSetup& setup) {
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info) return;
    DefaultResolution(dest, info, setup.dpiX, setup.dpiY);
    cups_size_t size;
    if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size) && size.width > 0 &&
        size.length > 0) {
        // cups_size_t is in hundredths of a millimetre.
        setup.mediaWidthMm = size.width / 100.0;
        setup.mediaLengthMm = size.length / 100.0;
        setup.leftMm = size.left / 100.0;
        setup.topMm = size.top / 100.0;
        double width = (size.width - size.left - size.right) / 100.0;
        double length = (size.length - size.top - size.bottom) / 100.0;
        setup.pageWidthPx = static_cast<float>(std::max(width, 1.0) / 25.4 * setup.dpiX);
        setup.pageLengthPx = static_cast<float>(std::max(length, 1.0) / 25.4 * setup.dpiY);
    }
    cupsFreeDestInfo(info);
}

}  // namespace

bool DeviceReadDefaultPrinter(PrinterSetup& setup, std::string& reason) {
    UseFallbackPage(setup);
    setup.name.clear();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) {
        reason = cupsLastError() == IPP_STATUS_OK ? "" : cupsLastErrorString();
        return false;
    }
    setup.name = dest->name;
    ReadPage(dest, setup);
    // A page narrower than the printer's own pixels cannot be printed on.
    setup.pageWidthPx = std::max(setup.pageWidthPx, 1.0f);
    setup.pageLengthPx = std::max(setup.pageLengthPx, 1.0f);
    cupsFreeDests(1, dest);
    return true;
}

bool DeviceBeginSheet(const PrinterSetup& setup, std::string& error) {
    DeviceAbandonSheet();
    sheet.surface = cairo_pdf_surface_create_for_stream(
        AppendPdf, nullptr, setup.mediaWidthMm * kPointsPerMm, setup.mediaLengthMm * kPointsPerMm);
    sheet.cr = cairo_create(sheet.surface);
    if (cairo_status(sheet.cr) != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(cairo_status(sheet.cr));
        DeviceAbandonSheet();
        return false;
    }
    long width = 0, length = 0;
    SheetPixels(setup, width, length);
    cairo_t* cr = sheet.cr;
    cairo_translate(cr, setup.leftMm * kPointsPerMm, setup.topMm * kPointsPerMm);
    cairo_scale(cr, 72.0 / setup.dpiX, 72.0 / setup.dpiY);
    cairo_rectangle(cr, 0, 0, static_cast<double>(width), static_cast<double>(length));
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    return true;
}

void DeviceSheetMoveTo(long px, long py) {
    if (!sheet.cr) return;
    cairo_move_to(sheet.cr, static_cast<double>(px), static_cast<double>(py));
    sheet.havePoint = true;
}

void DeviceSheetLineTo(long px, long py) {
    if (!sheet.cr) return;
    if (!sheet.havePoint) {
        DeviceSheetMoveTo(px, py);
        return;
    }
    cairo_line_to(sheet.cr, static_cast<double>(px), static_cast<double>(py));
    if (++sheet.segments % kSegmentsPerStroke == 0) {
        cairo_stroke(sheet.cr);
        cairo_move_to(sheet.cr, static_cast<double>(px), static_cast<double>(py));
    }
}

bool DeviceFinishSheet(std::string& pdf, std::string& error) {
    if (!sheet.cr) {
        error = "no sheet";
        return false;
    }
    cairo_stroke(sheet.cr);
    cairo_show_page(sheet.cr);
    cairo_destroy(sheet.cr);
    sheet.cr = nullptr;
    cairo_surface_finish(sheet.surface);
    cairo_status_t status = cairo_surface_status(sheet.surface);
    cairo_surface_destroy(sheet.surface);
    sheet.surface = nullptr;
    sheet.havePoint = false;
    sheet.segments = 0;
    pdf.swap(sheet.pdf);
    sheet.pdf.clear();
    if (status != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(status);
        return false;
    }
    return true;
}

void DeviceAbandonSheet() {
    if (sheet.cr) cairo_destroy(sheet.cr);
    if (sheet.surface) {
        cairo_surface_finish(sheet.surface);
        cairo_surface_destroy(sheet.surface);
    }
    sheet = SheetState{};
}

bool DeviceSubmitSheet(const std::string& destination, const std::string& title,
                       const std::string& pdf, std::string& error) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, destination.c_str(), nullptr);
    if (!dest) {
        error = cupsLastErrorString();
        return false;
    }
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    int jobId = 0;
    bool ok = info && cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest, info, &jobId, title.c_str(), 0,
                                        nullptr) == IPP_STATUS_OK;
    if (ok) {
        ok = cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest, info, jobId, title.c_str(),
                                   CUPS_FORMAT_PDF, 0, nullptr, 1) == HTTP_STATUS_CONTINUE;
        if (ok)
            ok = cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data(), pdf.size()) ==
                 HTTP_STATUS_CONTINUE;
        // Finishing also ends a document whose data did not all arrive.
        ipp_status_t finished = cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest, info);
        ok = ok && finished == IPP_STATUS_OK;
        if (!ok) {
            error = cupsLastErrorString();
            cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest, jobId);
        }
    } else {
        error = cupsLastErrorString();
    }
    if (info) cupsFreeDestInfo(info);
    cupsFreeDests(1, dest);
    return ok;
}

}  // namespace exporter

// The module's table (base/module.h), read by print_loader.cpp.
extern "C" const exporter::PrintModule pelora_print_module = {
    exporter::DeviceReadDefaultPrinter, exporter::DeviceBeginSheet,  exporter::DeviceSheetMoveTo,
    exporter::DeviceSheetLineTo,        exporter::DeviceFinishSheet, exporter::DeviceAbandonSheet,
    exporter::DeviceSubmitSheet,
};
