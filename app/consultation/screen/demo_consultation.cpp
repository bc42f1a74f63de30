/*
 * Holds one fixed consultation in memory: the spoken dialogue is joined from a table of turns, and
 * the written notes beside it are plain literals. The record is put together on the first request,
 * kept until the process ends and handed out by reference, so later callers read the same object.
 * Dialogue and notes tell the same case twice, and nothing here checks that they agree.
 */
#include "app/consultation/screen/demo_consultation.h"

namespace tirva {

namespace {

// One entry is one turn, with the speakers "Doc: " and "Pat: " alternating from the first line to
// the last. Neighbouring literals without a comma between them merge into a single entry, which is
// how the long turns are wrapped; a comma lost at the end of a turn would silently join two
// speakers in one line.
constexpr const char* kTranscript[] = {
    "Doc: Guten Morgen, nehmen Sie bitte Platz. Was führt Sie heute zu mir?",
    "Pat: Guten Morgen. Ich habe seit ungefähr zwei Wochen Probleme mit dem rechten Ohr. Es "
    "fühlt sich an, als wäre es verstopft, und ich höre schlechter.",
    "Doc: Hat das plötzlich angefangen oder eher langsam?",
    "Pat: Eher langsam. Angefangen hat es nach einer Erkältung mit Schnupfen und Halsschmerzen. "
    "Die Erkältung ist fast vorbei, aber das Ohr ist geblieben.",
    "Doc: Haben Sie Schmerzen im Ohr, Ausfluss oder Fieber gehabt?",
    "Pat: Schmerzen kaum, nur ein Druckgefühl. Ausfluss nicht. Fieber hatte ich am Anfang der "
    "Erkältung für zwei Tage, etwa 38 Grad.",
    "Doc: Hören Sie Geräusche im Ohr, ein Rauschen oder Pfeifen? Ist Ihnen schwindelig?",
    "Pat: Manchmal knackt es beim Schlucken. Schwindel habe ich keinen, Pfeifen auch nicht.",
    "Doc: Wie ist die Nasenatmung im Moment?",
    "Pat: Die rechte Seite ist oft zu, besonders nachts. Ich nehme seit einer Woche ein "
    "abschwellendes Nasenspray, aber nur abends.",
    "Doc: Nehmen Sie sonst Medikamente, und haben Sie Allergien?",
    "Pat: Nur ab und zu Ibuprofen. Allergien sind mir keine bekannt.",
    "Doc: Hatten Sie früher schon Mittelohrentzündungen oder Operationen an Ohr oder Nase?",
    "Pat: Als Kind öfter Mittelohrentzündungen, operiert wurde ich nie.",
    "Doc: Gut, dann schaue ich mir jetzt die Ohren an. Zuerst links, das sieht unauffällig aus. "
    "Jetzt rechts: Das Trommelfell ist etwas eingezogen und matt, dahinter sieht man Flüssigkeit.",
    "Pat: Ist das schlimm?",
    "Doc: Das ist ein Paukenerguss, also Flüssigkeit im Mittelohr nach der Erkältung. Das ist "
    "häufig und heilt meistens von selbst ab. Ich schaue noch in die Nase und den Rachen.",
    "Pat: In Ordnung.",
    "Doc: Die Nasenschleimhaut ist rechts geschwollen, Eiter sehe ich nicht. Der Rachen ist "
    "leicht gerötet, die Mandeln sind unauffällig. Jetzt machen wir noch einen kurzen Hörtest "
    "und eine Messung des Mittelohrdrucks.",
    "Pat: Muss ich dafür etwas tun?",
    "Doc: Sie drücken einfach den Knopf, sobald Sie einen Ton hören. Die Druckmessung spüren "
    "Sie nur als leichten Druck im Ohr.",
    "Pat: Gut.",
    "Doc: Der Hörtest zeigt rechts eine leichte Schallleitungsschwerhörigkeit, links ist alles "
    "normal. Die Druckmessung rechts ist flach, das passt zum Erguss.",
    "Pat: Und was kann ich dagegen tun?",
    "Doc: Ich empfehle Ihnen ein kortisonhaltiges Nasenspray, zweimal täglich für zwei Wochen. "
    "Das abschwellende Spray bitte höchstens noch fünf Tage. Zusätzlich sollten Sie mehrmals "
    "täglich den Druckausgleich üben: Nase zuhalten, Mund schließen und vorsichtig pressen.",
    "Pat: Das mache ich beim Tauchen auch so.",
    "Doc: Genau. Wenn Sie starke Schmerzen, Fieber oder Ausfluss bekommen, melden Sie sich "
    "bitte sofort. Ansonsten sehen wir uns in drei Wochen zur Kontrolle mit einem neuen Hörtest.",
    "Pat: Vielen Dank, dann bis in drei Wochen.",
    "Doc: Gern, gute Besserung.",
};

// The notes repeat figures from the dialogue, so a change to one side needs the same change on the
// other: "zweimal täglich für zwei Wochen" in the transcript is "2 x täglich für 2 Wochen" under
// "therapy".
Json makeDemoConsultation() {
  QString transcript;
  for (const char* line : kTranscript) {
    // The break goes before each turn except the first, so the text neither starts nor ends with
    // an empty line. This relies on the first turn not being empty.
    if (!transcript.isEmpty()) transcript += u'\n';
    // The literals hold umlauts as several bytes each, so they are decoded as UTF-8; a Latin-1
    // conversion would turn one "ü" into two wrong characters.
    transcript += QString::fromUtf8(line);
  }
  // "custom_fields" is an explicit empty object, so the key is present and holds a map without
  // entries instead of null.
  return Json{
      {"transcript", transcript},
      {"history",
       QStringLiteral("Seit ca. 2 Wochen Druckgefühl und Hörminderung rechts nach Infekt der "
                      "oberen Atemwege. Knacken beim Schlucken. Kein Schwindel, kein Tinnitus, "
                      "keine Otorrhoe. Initial Fieber bis 38 °C für 2 Tage. Nasenatmung rechts "
                      "behindert. In der Kindheit rezidivierende Otitiden. Keine Allergien.")},
      {"findings",
       QStringLiteral("Otoskopie: links reizlos. Rechts Trommelfell retrahiert und matt, "
                      "Flüssigkeitsspiegel sichtbar. Nase: Schleimhaut rechts geschwollen, kein "
                      "Sekret. Rachen leicht gerötet, Tonsillen reizlos. Audiogramm: "
                      "Schallleitungsschwerhörigkeit rechts, links Normalgehör. Tympanogramm "
                      "rechts flach (Typ B).")},
      {"diagnosis", QStringLiteral("Seromukotympanon rechts nach Infekt der oberen Atemwege.")},
      {"therapy",
       QStringLiteral("Kortisonhaltiges Nasenspray 2 x täglich für 2 Wochen. Abschwellendes "
                      "Nasenspray höchstens 5 weitere Tage. Valsalva-Manöver mehrmals täglich.")},
      {"recommendation",
       QStringLiteral("Kontrolle mit Audiogramm und Tympanogramm in 3 Wochen. Bei Schmerzen, "
                      "Fieber oder Otorrhoe sofortige Wiedervorstellung.")},
      {"custom_fields", Json::object()}};
}

}  // namespace

const Json& demoConsultation() {
  // A function-local static is initialised once even when several threads call at the same time.
  // If building it throws, it stays uninitialised and the next call tries again.
  static const Json demo = makeDemoConsultation();
  return demo;
}

}  // namespace tirva
