// Validates FHIR R4 resources with the npm package "fhir" (its bundled R4 structure definitions,
// offline): every file named on the command line holds one resource in JSON. Prints one JSON
// line per file, {"file", "valid", "messages"} with the errors and warnings, and exits 1 when a
// file is not valid R4.
'use strict';
const fs = require('fs');
const {Fhir} = require('fhir');

const fhir = new Fhir();
let allValid = true;
for (const file of process.argv.slice(2)) {
  const resource = JSON.parse(fs.readFileSync(file, 'utf8'));
  const result = fhir.validate(resource, {errorOnUnexpected: true});
  const messages = result.messages.filter((m) => m.severity !== 'info');
  allValid = allValid && result.valid && !messages.some((m) => m.severity === 'error');
  console.log(JSON.stringify({file, valid: result.valid, messages}));
}
process.exit(allValid ? 0 : 1);
