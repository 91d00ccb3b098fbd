// Loudspeaker layout files (the JSON layout format that Ambisonics and
// panning plug-in suites share) turned into one "ls-directions" message.
#include <algorithm>
#include <sstream>

#include <nlohmann/json.hpp>

#include "input_file.h"
#include "layout_view.h"

namespace layout_view {

namespace {

using nlohmann::json;

struct layout_entry {
    double channel;
    double azimuth;
    double elevation;
};

std::string place(size_t index) {
    return "LoudspeakerLayout.Loudspeakers[" + std::to_string(index) + "] (entry " + std::to_string(index + 1) + ")";
}

// Reads one entry of the array. Returns an empty string, or the reason it
// is refused; `imaginary` tells the caller that it is no real loudspeaker
// (its channel, if any, is not read: it feeds no output).
std::string read_entry(const json &item, layout_entry &entry, bool &imaginary) {
    if (!item.is_object()) return "is not an object";
    imaginary = false;
    if (item.contains("IsImaginary")) {
        if (!item["IsImaginary"].is_boolean()) return "IsImaginary is not true or false";
        imaginary = item["IsImaginary"].get<bool>();
    }
    if (!item.contains("Azimuth") || !item["Azimuth"].is_number()) return "has no numeric Azimuth";
    entry.azimuth = item["Azimuth"].get<double>();
    entry.elevation = 0.0;
    if (item.contains("Elevation")) {
        if (!item["Elevation"].is_number()) return "Elevation is not a number";
        entry.elevation = item["Elevation"].get<double>();
    }
    if (imaginary) return "";
    if (!item.contains("Channel") || !item["Channel"].is_number()) return "has no numeric Channel";
    entry.channel = item["Channel"].get<double>();
    return "";
}

std::string channel_text(double channel) {
    std::ostringstream s;
    s << channel;
    return s.str();
}

// Line and column (both from 1) of the byte just before `offset`, the way
// the JSON reader counts them in its own reasons.
std::string line_and_column(const std::string &text, size_t offset) {
    offset = std::min(offset, text.size());
    const size_t line_start = offset == 0 ? std::string::npos : text.rfind('\n', offset - 1);
    const size_t line =
        1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
    const size_t column = line_start == std::string::npos ? offset : offset - line_start - 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// A JSON reader's reason without the bracketed code in front, which says
// nothing to a user.
std::string plain_reason(const char *what) {
    std::string why = what;
    const size_t end = why.find("] ");
    if (!why.empty() && why[0] == '[' && end != std::string::npos) why.erase(0, end + 2);
    return why;
}

// Walks the text without building anything and keeps the first fault with
// its place: syntax errors, bad escapes and bad UTF-8, and numbers beyond
// the double range, which the reader reports without a place of its own.
class layout_checker : public nlohmann::json_sax<json> {
public:
    explicit layout_checker(const std::string &text) : text_(text) {}
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t &) override { return true; }
    bool string(string_t &) override { return true; }
    bool binary(binary_t &) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t &) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string &, const nlohmann::detail::exception &ex) override {
        fault = plain_reason(ex.what());
        if (fault.rfind("parse error", 0) != 0)
            fault = "parse error at " + line_and_column(text_, position) + ": " + fault;
        return false;
    }
    std::string fault;

private:
    const std::string &text_;
};

} // namespace

std::string read_layout_text(const std::string &text, const std::string &name, layout_message &message) {
    message = layout_message{};
    layout_checker checker(text);
    if (!json::sax_parse(text, &checker)) return name + ": " + checker.fault;
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception &e) {
        // Not reached once the check passed; kept so that no reason is lost.
        return name + ": " + plain_reason(e.what());
    }
    if (!doc.is_object() || !doc.contains("LoudspeakerLayout") || !doc["LoudspeakerLayout"].is_object())
        return name + ": no \"LoudspeakerLayout\" object at the top level";
    const json &layout = doc["LoudspeakerLayout"];
    if (!layout.contains("Loudspeakers") || !layout["Loudspeakers"].is_array())
        return name + ": LoudspeakerLayout has no \"Loudspeakers\" array";
    const json &items = layout["Loudspeakers"];

    std::vector<layout_entry> entries, imaginary_entries;
    std::vector<size_t> imaginary_places;
    for (size_t i = 0; i < items.size(); ++i) {
        layout_entry entry{};
        bool imaginary = false;
        const std::string why = read_entry(items[i], entry, imaginary);
        if (!why.empty()) return name + ": " + place(i) + " " + why;
        if (imaginary) {
            imaginary_entries.push_back(entry);
            imaginary_places.push_back(i);
            continue;
        }
        entries.push_back(entry);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const layout_entry &a, const layout_entry &b) { return a.channel < b.channel; });
    const size_t real = entries.size();
    // The imaginary ones after the real ones, in the file's order, so that
    // the real ones keep the numbers of their channels.
    for (size_t j = 0; j < imaginary_entries.size(); ++j) {
        entries.push_back(imaginary_entries[j]);
        message.imaginary.push_back(static_cast<int>(real + j + 1));
        message.notes.push_back(name + ": " + place(imaginary_places[j]) + " is imaginary: loudspeaker " +
                                std::to_string(real + j + 1) + ", after the real ones");
    }

    message.dimension = 2;
    for (const layout_entry &e : entries)
        if (e.elevation != 0.0) message.dimension = 3;
    // Sorted, equal channels sit side by side: one note per repeated one.
    for (size_t k = 1; k < real; ++k)
        if (entries[k].channel == entries[k - 1].channel && (k < 2 || entries[k - 2].channel != entries[k].channel))
            message.notes.push_back(name + ": channel " + channel_text(entries[k].channel) +
                                    " is given to more than one loudspeaker; they keep the file's order");
    std::string numbering;
    for (size_t k = 0; k < entries.size(); ++k) {
        message.angles.push_back(entries[k].azimuth);
        if (message.dimension == 3) message.angles.push_back(entries[k].elevation);
        if (k < real && entries[k].channel != static_cast<double>(k + 1))
            numbering += " " + std::to_string(k + 1) + "=" + channel_text(entries[k].channel);
    }
    // The object numbers loudspeakers by position; say so when that is not
    // the file's channel.
    if (!numbering.empty())
        message.notes.push_back(name + ": loudspeaker numbers differ from the channels (number=channel):" + numbering);
    return "";
}

bool takes_imaginary(const std::string &class_name) {
    static const char *const TAKERS[] = {"rig_check", "rig_pan"};
    return std::find(std::begin(TAKERS), std::end(TAKERS), class_name) != std::end(TAKERS);
}

std::string read_layout_file(const std::string &path, layout_message &message) {
    message = layout_message{};
    std::string text;
    const std::string why = hostrun::read_input_file(path, text);
    if (!why.empty()) return path + ": cannot be read: " + why;
    return read_layout_text(text, path, message);
}

} // namespace layout_view
