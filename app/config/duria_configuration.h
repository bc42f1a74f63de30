#pragma once

#include "app/config/ordered_text_map.h"
#include "app/core/enum_table.h"
#include "app/core/value_record.h"
#include "app/platform/base/json.h"

#include <QMap>
#include <QString>

namespace tirva {

// How the text of Duria requests is encoded; stored as its JSON text in the Duria settings.
enum class DuriaTextEncoding { utf8AsLatin1, asciiEscaped, latin1, windows1252 };
inline constexpr EnumTable<DuriaTextEncoding, 4> kDuriaTextEncodings{
    "DuriaTextEncoding",
    {{{DuriaTextEncoding::utf8AsLatin1, "utf8_as_latin1", "utf8AsLatin1"},
      {DuriaTextEncoding::asciiEscaped, "ascii_escaped", "asciiEscaped"},
      {DuriaTextEncoding::latin1, "latin1", "latin1"},
      {DuriaTextEncoding::windows1252, "windows1252", "windows1252"}}}};

// The "duria" section of the API integration settings. The member defaults are the defaults of
// the settings screen.
struct DuriaConfiguration {
  QString baseUrl;
  QString applicationId;
  bool allowInsecureTransport = false;
  QMap<QString, QString> categoryTopicMap;  // category key to Duria topic
  QMap<QString, QString> availableTopics;
  QString praxis = QStringLiteral("PRAX1");
  QString practicionerId;  // spelled so in every stored document
  // In the order the service listed them, which the home screen's switcher keeps.
  OrderedTextMap availablePractitioners;
  QString textEncoding = QStringLiteral("utf8_as_latin1");

  // Map values of any JSON type read as their text; other wrong types throw ConfigFormatError.
  static DuriaConfiguration fromJson(const Json& json);
  Json toJson() const;
  auto fields() const {
    return std::tuple(field(u"baseUrl", baseUrl), field(u"applicationId", applicationId),
                      field(u"allowInsecureTransport", allowInsecureTransport),
                      field(u"categoryTopicMap", categoryTopicMap),
                      field(u"availableTopics", availableTopics), field(u"praxis", praxis),
                      field(u"practicionerId", practicionerId),
                      field(u"availablePractitioners", availablePractitioners),
                      field(u"textEncoding", textEncoding));
  }
  friend size_t qHash(const DuriaConfiguration& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"DuriaConfiguration", *this); }

  bool operator==(const DuriaConfiguration&) const = default;
};

}  // namespace tirva
