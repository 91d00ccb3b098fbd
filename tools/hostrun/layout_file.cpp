// Loudspeaker layout files (the JSON layout format that Ambisonics and
// panning plug-in suites share) turned into one "ls-directions" message.
#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "layout_view.h"

namespace layout_view {

namespace {

using nlohmann::json;

struct Entry {
    double channel;
    double azimuth;
    double elevation;
};

std::string place(size_t index) {
    return "LoudspeakerLayout.Loudspeakers[" + std::to_string(index) + "] (entry " +
           std::to_string(index + 1) + ")";
}

// Reads one entry of the array. Returns an empty string, or the reason it
// is refused; `imaginary` tells the caller to leave it out.
std::string read_entry(const json &item, Entry &entry, bool &imaginary) {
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

} // namespace

std::string read_layout_text(const std::string &text, const std::string &name,
                             LayoutMessage &message) {
    message = LayoutMessage{};
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error &e) {
        // what() starts with a bracketed code that says nothing to a user.
        std::string why = e.what();
        const size_t end = why.find("] ");
        if (why[0] == '[' && end != std::string::npos) why.erase(0, end + 2);
        return name + ": " + why;
    }
    if (!doc.is_object() || !doc.contains("LoudspeakerLayout") ||
        !doc["LoudspeakerLayout"].is_object())
        return name + ": no \"LoudspeakerLayout\" object at the top level";
    const json &layout = doc["LoudspeakerLayout"];
    if (!layout.contains("Loudspeakers") || !layout["Loudspeakers"].is_array())
        return name + ": LoudspeakerLayout has no \"Loudspeakers\" array";
    const json &items = layout["Loudspeakers"];

    std::vector<Entry> entries;
    for (size_t i = 0; i < items.size(); ++i) {
        Entry entry{};
        bool imaginary = false;
        const std::string why = read_entry(items[i], entry, imaginary);
        if (!why.empty()) return name + ": " + place(i) + " " + why;
        if (imaginary) {
            message.notes.push_back(name + ": " + place(i) +
                                    " is imaginary and left out (the layout object has no "
                                    "imaginary loudspeakers)");
            continue;
        }
        entries.push_back(entry);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.channel < b.channel; });

    message.dimension = 2;
    for (const Entry &e : entries)
        if (e.elevation != 0.0) message.dimension = 3;
    std::string numbering;
    for (size_t k = 0; k < entries.size(); ++k) {
        message.angles.push_back(entries[k].azimuth);
        if (message.dimension == 3) message.angles.push_back(entries[k].elevation);
        if (entries[k].channel != static_cast<double>(k + 1))
            numbering += " " + std::to_string(k + 1) + "=" + channel_text(entries[k].channel);
    }
    // The object numbers loudspeakers by position; say so when that is not
    // the file's channel.
    if (!numbering.empty())
        message.notes.push_back(name + ": loudspeaker numbers differ from the channels (number=channel):" +
                                numbering);
    return "";
}

std::string read_layout_file(const std::string &path, LayoutMessage &message) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        message = LayoutMessage{};
        return path + ": cannot be read";
    }
    std::ostringstream text;
    text << in.rdbuf();
    return read_layout_text(text.str(), path, message);
}

} // namespace layout_view
