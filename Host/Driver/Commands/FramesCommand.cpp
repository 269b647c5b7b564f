/*
 * Reads a movie's frames in the chosen order and pixel format, and can write them to one raw file,
 * to a folder of PNG files, or to both. The order and the format are settled before the raw file
 * is opened, since opening it empties it. One loop then pulls each frame from the reader and hands
 * it to the outputs, and a JSON summary follows once the raw file has closed.
 */
#include "Commands.h"
#include "FrameBytes.h"
#include "FrameReader.h"
#include "LibavPng.h"
#include "Output.h"
#include "Patience.h"
#include "Refusals.h"

#include <Ostrel/PixelFormats.h>
#include <PixelFormatTable.h>

#include <nlohmann/json.hpp>

namespace Driver {

namespace {

using Client::Clip;
using Client::DeliveredFrame;
using Client::ImportError;

Client::FrameOrder ChooseOrder(const Clip& clip, const FramesOptions& options)
{
    Client::FrameOrder order = options.order.value_or(Client::FrameOrder::All(clip.FrameCount()));
    // Frames count from 0, so a clip of 100 frames has 99 as its highest.
    if (order.Highest() >= clip.FrameCount())
        throw ImportError("there is no frame " + std::to_string(order.Highest()) + " among its " +
                              std::to_string(clip.FrameCount()),
                          HostResult::EndOfData);
    return order;
}

FrameFormat ChooseFormat(const Clip& clip, const FramesOptions& options)
{
    // The format that the clip settles on is checked against its offers, so the reader isn't
    // started with one that the importer doesn't list.
    const FrameFormat format = clip.FormatOf({.format = {.pixelFormat = options.format}});
    if (std::ranges::count(clip.PixelFormats(), format.pixelFormat) > 0) return format;

    std::string offers;
    for (const HostPixelFormat offer : clip.PixelFormats())
        offers += " '" + CodeText(offer) + "'";
    throw ImportError("the importer doesn't offer '" + CodeText(format.pixelFormat) + "' for it, only" +
                          offers,
                      HostResult::NotHandled);
}

std::string PngName(int32_t index)
{
    // Frame 42 becomes 000042.png. The minimum keeps the unsigned subtraction from wrapping for
    // longer numbers, so 1234567 simply gets no zeros.
    constexpr size_t kDigits = 6;
    const std::string number = std::to_string(index);
    return std::string(kDigits - std::min(kDigits, number.size()), '0') + number + ".png";
}

void WritePng(const Clip& clip, const DeliveredFrame& delivered, const std::filesystem::path& folder)
{
    const FrameFormat format = delivered.frame->Format();
    const Pln::PlenarPtr picture = Client::ConvertFrame(*delivered.frame, Pixels::kBGRA8);
    if (!picture)
        throw ImportError("can't make a picture of frame " + std::to_string(delivered.index) + " in '" +
                              CodeText(format.pixelFormat) + "'",
                          HostResult::DecodeFailed);

    // The pixel format may have an alpha channel that the clip declares opaque, and then the PNG
    // is written without one.
    const bool hasAlpha =
        HostPixels::Describe(format.pixelFormat).HasAlpha() && clip.Info().alphaType != AlphaType::Opaque;
    const std::vector<uint8_t> png =
        Libav::EncodePng(Client::TopDownBytes(*picture), format.width, format.height, hasAlpha);
    OutputFile file(folder / PngName(delivered.index), clip);
    file.Write(as_bytes(std::span(png)));
    file.Close();
}

void MakePngFolder(const std::string& folder)
{
    // A folder that already exists is no error here.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw std::runtime_error("can't make the folder " + folder + ": " + error.message());
}

} // namespace

void RunFrames(const Clip& clip, const FramesOptions& options)
{
    RequireVideo(clip);
    const Client::FrameOrder order = ChooseOrder(clip, options);
    const FrameFormat format = ChooseFormat(clip, options);
    std::optional<OutputFile> raw;
    if (!options.rawFile.empty()) raw.emplace(options.rawFile, clip);
    if (!options.pngFolder.empty()) MakePngFolder(options.pngFolder);

    using enum Client::Delivery;
    Client::FrameReader reader(clip, order, options.async ? Asynchronous : Synchronous, format);
    Progress progress(order.Count());
    Patience patience(clip, order.Count(), "frames", "--frames");
    int64_t done = 0;
    while (const auto delivered = reader.Next()) {
        if (raw) raw->Write(as_bytes(std::span<const uint8_t>(Client::TopDownBytes(*delivered->frame))));
        if (!options.pngFolder.empty()) WritePng(clip, *delivered, options.pngFolder);
        progress.Show(++done);
        // Only a run over all frames by default may be given up. Frames listed with --frames are
        // read however long they take.
        if (!options.order) patience.Check(done);
    }
    // Closing here lets a failed last write throw before the summary is printed. The destructor
    // would ignore it.
    if (raw) raw->Close();

    PrintJson({{"frames", done},
               {"format", CodeText(format.pixelFormat)},
               {"width", format.width},
               {"height", format.height},
               {"synchronousFallbacks", reader.Fallbacks()}});
}

} // namespace Driver
