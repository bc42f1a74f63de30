/*
 * Converts document maps and their recognition hints between JSON and typed values. Reading is
 * strict: small helpers check each member's type and throw a private marker on a mismatch, which
 * the two fromJson functions turn into nullopt. Writing leaves out empty optional parts, which
 * reading accepts as absent.
 */
#include "app/templates/doc_map.h"

namespace tirva {

namespace {

// Carries no detail because callers learn only that the value was unusable. Helpers that throw it
// must run inside a try block that catches it.
struct Malformed {};

const Json* member(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// A missing member arrives as a null pointer and is refused just like one of the wrong type.
QString requireText(const Json* value) {
  if (!value || !value->is_string()) throw Malformed{};
  return value->get<QString>();
}

qint64 requireInteger(const Json* value) {
  // Only integers pass: 3 is accepted, while 3.0 and "3" are malformed.
  if (!value || !value->is_number_integer()) throw Malformed{};
  return value->get<qint64>();
}

// Absent: empty.
QStringList textList(const Json* value) {
  QStringList texts;
  // Only a missing member counts as empty; an explicit JSON null is not an array and is refused
  // below.
  if (!value) return texts;
  if (!value->is_array()) throw Malformed{};
  for (const Json& element : *value) texts.append(requireText(&element));
  return texts;
}

CategoryTexts categoryTexts(const Json* value) {
  CategoryTexts texts;
  if (!value) return texts;
  if (!value->is_object()) throw Malformed{};
  for (const auto& [key, text] : value->items())
    texts.append({QString::fromStdString(key), requireText(&text)});
  return texts;
}

Json textsJson(const CategoryTexts& texts) {
  Json object = Json::object();
  // If a category occurs twice in the list, the later text replaces the earlier one.
  for (const auto& [key, text] : texts) object[key.toStdString()] = text;
  return object;
}

Json listJson(const QStringList& texts) {
  Json list = Json::array();
  for (const QString& text : texts) list.push_back(text);
  return list;
}

DocMapGap gapFromJson(const Json& value) {
  if (!value.is_object()) throw Malformed{};
  // All five members are required, so one incomplete gap makes DocMap::fromJson reject the whole
  // map.
  return {requireText(member(value, "category")), requireInteger(member(value, "gap_ordinal")),
          requireInteger(member(value, "word_ordinal")),
          requireText(member(value, "original_text")), requireText(member(value, "kind"))};
}

}  // namespace

std::optional<AutoRecognition> AutoRecognition::fromJson(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  try {
    AutoRecognition recognition{textList(member(value, "fragments")),
                                textList(member(value, "headings"))};
    // Two empty lists hold nothing to recognise by, so {"fragments": []} gives the same answer as
    // a malformed value.
    if (recognition.fragments.isEmpty() && recognition.headings.isEmpty()) return std::nullopt;
    return recognition;
  } catch (const Malformed&) {
    return std::nullopt;
  }
}

Json AutoRecognition::toJson() const {
  return Json{{"fragments", listJson(fragments)}, {"headings", listJson(headings)}};
}

std::optional<DocMap> DocMap::fromJson(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  try {
    DocMap map;
    map.version = requireInteger(member(value, "doc_map_version"));
    map.sourceTemplateFingerprint = requireText(member(value, "source_template_fingerprint"));
    const Json* gaps = member(value, "gaps");
    // Unlike the lists below, this member must be present, though it may be an empty array.
    if (!gaps || !gaps->is_array()) return std::nullopt;
    for (const Json& gap : *gaps) map.gaps.append(gapFromJson(gap));
    map.sourceStretches = textList(member(value, "source_stretches"));
    map.sections = categoryTexts(member(value, "sections"));
    map.sectionBodies = categoryTexts(member(value, "section_bodies"));
    // Unusable recognition data only leaves this field unset; the rest of the map is kept.
    if (const Json* recognition = member(value, "autorecognition"))
      map.autoRecognition = AutoRecognition::fromJson(*recognition);
    return map;
  } catch (const Malformed&) {
    return std::nullopt;
  }
}

Json DocMap::toJson() const {
  Json json = Json::object();
  json["doc_map_version"] = version;
  json["source_template_fingerprint"] = sourceTemplateFingerprint;
  if (!sourceStretches.isEmpty()) json["source_stretches"] = listJson(sourceStretches);
  if (!sections.isEmpty()) json["sections"] = textsJson(sections);
  if (!sectionBodies.isEmpty()) json["section_bodies"] = textsJson(sectionBodies);
  if (autoRecognition) json["autorecognition"] = autoRecognition->toJson();
  // Written even when there are no gaps, because fromJson refuses a map without this array.
  Json gapList = Json::array();
  for (const DocMapGap& gap : gaps) {
    gapList.push_back(Json{{"category", gap.category},
                           {"gap_ordinal", gap.gapOrdinal},
                           {"word_ordinal", gap.wordOrdinal},
                           {"original_text", gap.originalText},
                           {"kind", gap.kind}});
  }
  json["gaps"] = std::move(gapList);
  return json;
}

}  // namespace tirva
