#!/usr/bin/env bash
# Makes test_audio.pcm: a short German sample consultation (doctor and patient) as raw PCM,
# signed 16-bit little-endian, 16,000 Hz, mono, no header. Needs espeak-ng and sox; the result
# is committed, so neither the build nor the tests need them.
set -euo pipefail
cd "$(dirname "$0")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each line: voice|text. Doctor de+m3, patient de+f3.
lines=(
  "de+m3|Guten Morgen, Frau Berger. Was führt Sie heute zu mir?"
  "de+f3|Guten Morgen. Ich habe seit drei Tagen Halsschmerzen und leichtes Fieber."
  "de+m3|Wie hoch war das Fieber, und haben Sie Husten oder Schnupfen?"
  "de+f3|Gestern Abend hatte ich achtunddreißig Komma fünf. Husten kaum, aber die Nase läuft."
  "de+m3|Ich schaue mir den Rachen an. Die Mandeln sind gerötet, aber ohne Beläge."
  "de+m3|Das spricht für eine virale Pharyngitis. Trinken Sie viel und nehmen Sie bei Bedarf Ibuprofen."
  "de+f3|Brauche ich eine Krankschreibung?"
  "de+m3|Ja, ich schreibe Sie bis Freitag krank. Wenn das Fieber steigt, kommen Sie bitte wieder."
)

parts=()
for i in "${!lines[@]}"; do
  voice=${lines[$i]%%|*}
  text=${lines[$i]#*|}
  espeak-ng -v "$voice" -s 175 -w "$work/$i.wav" "$text"
  # A short pause after each turn, and one format for all parts.
  sox "$work/$i.wav" -r 16000 -c 1 -b 16 "$work/$i-16k.wav" gain -2 pad 0 0.3
  parts+=("$work/$i-16k.wav")
done

sox "${parts[@]}" -t raw -r 16000 -c 1 -b 16 -e signed-integer -L test_audio.pcm
echo "test_audio.pcm: $(stat -c %s test_audio.pcm) bytes"
