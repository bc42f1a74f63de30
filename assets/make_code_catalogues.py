#!/usr/bin/env python3
"""Writes the bundled code catalogues into assets/data/: an ICD-10-GM-like catalogue of the
codes an ear, nose and throat practice uses, and the EBM and GOÄ service catalogues of such a
practice. The texts are written for this project; the files only need to have the shapes the
catalogue loaders read. Run it after changing the lists below; neither the build nor the tests
run it."""

import json
import pathlib

OUT = pathlib.Path(__file__).resolve().parent / "data"

# (three-character category, class title, synonyms, [(suffix, title, synonyms), ...]);
# a category without subcodes is a code of its own.
ICD = [
    ("H60", "Otitis externa", ["Gehörgangsentzündung"], [
        ("0", "Abszess des äußeren Ohres", ["Gehörgangsfurunkel"]),
        ("1", "Phlegmone des äußeren Ohres", []),
        ("2", "Otitis externa maligna", ["Nekrotisierende Otitis externa"]),
        ("3", "Sonstige infektiöse Otitis externa", ["Badeotitis"]),
        ("4", "Cholesteatom des äußeren Ohres", []),
        ("5", "Akute Otitis externa, nichtinfektiös", ["Gehörgangsekzem"]),
        ("8", "Sonstige Otitis externa", []),
        ("9", "Otitis externa, nicht näher bezeichnet", []),
    ]),
    ("H61", "Sonstige Krankheiten des äußeren Ohres", [], [
        ("0", "Perichondritis der Ohrmuschel", ["Ohrknorpelentzündung"]),
        ("1", "Nichtinfektiöse Krankheiten der Ohrmuschel", ["Othämatom"]),
        ("2", "Zeruminalpfropf", ["Ohrenschmalzpfropf", "Cerumen obturans"]),
        ("3", "Erworbene Stenose des äußeren Gehörganges", []),
        ("8", "Sonstige näher bezeichnete Krankheiten des äußeren Ohres", ["Exostose des Gehörganges"]),
        ("9", "Krankheit des äußeren Ohres, nicht näher bezeichnet", []),
    ]),
    ("H65", "Nichteitrige Otitis media", ["Paukenerguss"], [
        ("0", "Akute seröse Otitis media", []),
        ("1", "Sonstige akute nichteitrige Otitis media", []),
        ("2", "Chronische seröse Otitis media", ["Seromukotympanon"]),
        ("3", "Chronische muköse Otitis media", ["Leimohr"]),
        ("4", "Sonstige chronische nichteitrige Otitis media", []),
        ("9", "Nichteitrige Otitis media, nicht näher bezeichnet", []),
    ]),
    ("H66", "Eitrige und nicht näher bezeichnete Otitis media", ["Mittelohrentzündung"], [
        ("0", "Akute eitrige Otitis media", ["Akute Mittelohrentzündung"]),
        ("1", "Chronische mesotympanale eitrige Otitis media", ["Schleimhauteiterung"]),
        ("2", "Chronische epitympanale Otitis media", ["Knocheneiterung"]),
        ("3", "Sonstige chronische eitrige Otitis media", []),
        ("4", "Eitrige Otitis media, nicht näher bezeichnet", []),
        ("9", "Otitis media, nicht näher bezeichnet", ["Mittelohrentzündung"]),
    ]),
    ("H68", "Entzündung und Verschluss der Ohrtrompete", [], [
        ("0", "Salpingitis der Ohrtrompete", ["Tubenkatarrh"]),
        ("1", "Verschluss der Ohrtrompete", ["Tubenbelüftungsstörung"]),
    ]),
    ("H69", "Sonstige Krankheiten der Ohrtrompete", [], [
        ("0", "Klaffende Ohrtrompete", []),
        ("8", "Sonstige näher bezeichnete Krankheiten der Ohrtrompete", []),
        ("9", "Krankheit der Ohrtrompete, nicht näher bezeichnet", []),
    ]),
    ("H70", "Mastoiditis und verwandte Zustände", [], [
        ("0", "Akute Mastoiditis", ["Warzenfortsatzentzündung"]),
        ("1", "Chronische Mastoiditis", []),
        ("2", "Petrositis", ["Felsenbeinentzündung"]),
        ("8", "Sonstige Mastoiditis und verwandte Zustände", []),
        ("9", "Mastoiditis, nicht näher bezeichnet", []),
    ]),
    ("H71", "Cholesteatom des Mittelohres", ["Perlgeschwulst"], []),
    ("H72", "Trommelfellperforation", ["Trommelfelldefekt"], [
        ("0", "Zentrale Perforation des Trommelfells", []),
        ("1", "Perforation des Kuppelraumes", []),
        ("2", "Sonstige randständige Perforationen des Trommelfells", []),
        ("8", "Sonstige Perforationen des Trommelfells", []),
        ("9", "Trommelfellperforation, nicht näher bezeichnet", []),
    ]),
    ("H73", "Sonstige Krankheiten des Trommelfells", [], [
        ("0", "Akute Myringitis", ["Trommelfellentzündung"]),
        ("1", "Chronische Myringitis", []),
        ("8", "Sonstige näher bezeichnete Krankheiten des Trommelfells", ["Trommelfellretraktion"]),
        ("9", "Krankheit des Trommelfells, nicht näher bezeichnet", []),
    ]),
    ("H74", "Sonstige Krankheiten des Mittelohres und des Warzenfortsatzes", [], [
        ("0", "Tympanosklerose", ["Paukenhöhlensklerose"]),
        ("1", "Adhäsive Mittelohrkrankheit", ["Paukenfibrose"]),
        ("2", "Unterbrechung der Gehörknöchelchenkette", []),
        ("3", "Sonstige erworbene Veränderungen der Gehörknöchelchen", []),
        ("4", "Polyp des Mittelohres", []),
        ("8", "Sonstige näher bezeichnete Krankheiten des Mittelohres", []),
        ("9", "Krankheit des Mittelohres, nicht näher bezeichnet", []),
    ]),
    ("H80", "Otosklerose", ["Otospongiose"], [
        ("0", "Otosklerose mit Beteiligung des ovalen Fensters, nicht obliterierend", []),
        ("1", "Otosklerose mit Beteiligung des ovalen Fensters, obliterierend", []),
        ("2", "Otosklerose der Hörschnecke", ["Kochleäre Otosklerose"]),
        ("8", "Sonstige Otosklerose", []),
        ("9", "Otosklerose, nicht näher bezeichnet", []),
    ]),
    ("H81", "Störungen der Gleichgewichtsfunktion", ["Gleichgewichtsstörung"], [
        ("0", "Menière-Krankheit", ["Morbus Menière", "Hydrops cochleae"]),
        ("1", "Benigner paroxysmaler Lagerungsschwindel", ["Lagerungsschwindel", "BPLS"]),
        ("2", "Neuropathia vestibularis", ["Vestibularisausfall", "Neuritis vestibularis"]),
        ("3", "Sonstiger peripherer Schwindel", []),
        ("4", "Schwindel zentralen Ursprungs", ["Zentraler Schwindel"]),
        ("8", "Sonstige Störungen der Gleichgewichtsfunktion", []),
        ("9", "Störung der Gleichgewichtsfunktion, nicht näher bezeichnet", []),
    ]),
    ("H83", "Sonstige Krankheiten des Innenohres", [], [
        ("0", "Labyrinthitis", ["Innenohrentzündung"]),
        ("1", "Labyrinthfistel", []),
        ("2", "Funktionsstörung des Labyrinths", []),
        ("3", "Lärmschäden des Innenohres", ["Knalltrauma", "Lärmschwerhörigkeit"]),
        ("8", "Sonstige näher bezeichnete Krankheiten des Innenohres", []),
        ("9", "Krankheit des Innenohres, nicht näher bezeichnet", []),
    ]),
    ("H90", "Hörverlust durch Schallleitungs- oder Schallempfindungsstörung", ["Schwerhörigkeit"], [
        ("0", "Beidseitiger Hörverlust durch Schallleitungsstörung", ["Schallleitungsschwerhörigkeit"]),
        ("1", "Einseitiger Hörverlust durch Schallleitungsstörung bei normalem Gehör der Gegenseite", []),
        ("2", "Hörverlust durch Schallleitungsstörung, nicht näher bezeichnet", []),
        ("3", "Beidseitiger Hörverlust durch Schallempfindungsstörung", ["Innenohrschwerhörigkeit"]),
        ("4", "Einseitiger Hörverlust durch Schallempfindungsstörung bei normalem Gehör der Gegenseite", []),
        ("5", "Hörverlust durch Schallempfindungsstörung, nicht näher bezeichnet", []),
        ("6", "Kombinierter beidseitiger Hörverlust durch Schallleitungs- und Schallempfindungsstörung", []),
        ("7", "Kombinierter einseitiger Hörverlust bei normalem Gehör der Gegenseite", []),
        ("8", "Kombinierter Hörverlust, nicht näher bezeichnet", []),
    ]),
    ("H91", "Sonstiger Hörverlust", [], [
        ("0", "Ototoxischer Hörverlust", []),
        ("1", "Presbyakusis", ["Altersschwerhörigkeit"]),
        ("2", "Idiopathischer Hörsturz", ["Hörsturz"]),
        ("3", "Taubstummheit, anderenorts nicht klassifiziert", []),
        ("8", "Sonstiger näher bezeichneter Hörverlust", []),
        ("9", "Hörverlust, nicht näher bezeichnet", ["Hörminderung"]),
    ]),
    ("H92", "Ohrenschmerzen und Flüssigkeitsabsonderung aus dem Ohr", [], [
        ("0", "Otalgie", ["Ohrenschmerzen"]),
        ("1", "Otorrhoe", ["Ohrenlaufen", "Ohrfluss"]),
        ("2", "Blutung aus dem äußeren Gehörgang", ["Otorrhagie"]),
    ]),
    ("H93", "Sonstige Krankheiten des Ohres, anderenorts nicht klassifiziert", [], [
        ("0", "Degenerative und vaskuläre Krankheiten des Ohres", []),
        ("1", "Tinnitus aurium", ["Ohrgeräusch", "Ohrensausen"]),
        ("2", "Sonstige abnorme Hörempfindungen", ["Hyperakusis", "Diplakusis"]),
        ("3", "Krankheiten des Hör- und Gleichgewichtsnervs", []),
        ("8", "Sonstige näher bezeichnete Krankheiten des Ohres", []),
        ("9", "Krankheit des Ohres, nicht näher bezeichnet", []),
    ]),
    ("H94", "Sonstige Krankheiten des Ohres bei anderenorts klassifizierten Krankheiten", [], [
        ("0", "Neuritis des Hörnervs bei anderenorts klassifizierten Krankheiten", []),
        ("8", "Sonstige näher bezeichnete Krankheiten des Ohres bei anderenorts klassifizierten Krankheiten", []),
    ]),
    ("H95", "Krankheiten des Ohres nach medizinischen Maßnahmen", [], [
        ("0", "Rezidivierendes Cholesteatom der Radikalhöhle", []),
        ("1", "Sonstige Krankheiten nach Mastoidektomie", ["Radikalhöhlenentzündung"]),
        ("8", "Sonstige Krankheiten des Ohres nach medizinischen Maßnahmen", []),
        ("9", "Krankheit des Ohres nach medizinischen Maßnahmen, nicht näher bezeichnet", []),
    ]),
    ("J95", "Krankheiten der Atemwege nach medizinischen Maßnahmen", [], [
        ("0", "Funktionsstörung eines Tracheostomas", ["Tracheostomaproblem"]),
        ("5", "Subglottische Stenose nach medizinischen Maßnahmen", []),
    ]),
    ("R06", "Störungen der Atmung", [], [
        ("1", "Stridor", []),
        ("5", "Mundatmung", []),
        ("8", "Sonstige Störungen der Atmung", ["Schnarchen"]),
    ]),
    ("A46", "Erysipel", ["Wundrose"], []),
    ("B27", "Infektiöse Mononukleose", ["Pfeiffersches Drüsenfieber"], [
        ("0", "Mononukleose durch Gamma-Herpesviren", []),
        ("9", "Infektiöse Mononukleose, nicht näher bezeichnet", []),
    ]),
    ("C01", "Bösartige Neubildung des Zungengrundes", [], []),
    ("C09", "Bösartige Neubildung der Tonsille", ["Tonsillenkarzinom"], [
        ("0", "Bösartige Neubildung der Fossa tonsillaris", []),
        ("1", "Bösartige Neubildung des Gaumenbogens", []),
        ("8", "Bösartige Neubildung der Tonsille, mehrere Teilbereiche überlappend", []),
        ("9", "Bösartige Neubildung der Tonsille, nicht näher bezeichnet", []),
    ]),
    ("C11", "Bösartige Neubildung des Nasopharynx", ["Nasenrachenkarzinom"], [
        ("0", "Bösartige Neubildung der oberen Wand des Nasopharynx", []),
        ("1", "Bösartige Neubildung der Hinterwand des Nasopharynx", []),
        ("2", "Bösartige Neubildung der Seitenwand des Nasopharynx", []),
        ("3", "Bösartige Neubildung der Vorderwand des Nasopharynx", []),
        ("9", "Bösartige Neubildung des Nasopharynx, nicht näher bezeichnet", []),
    ]),
    ("C30", "Bösartige Neubildung der Nasenhöhle und des Mittelohres", [], [
        ("0", "Bösartige Neubildung der Nasenhöhle", []),
        ("1", "Bösartige Neubildung des Mittelohres", []),
    ]),
    ("C31", "Bösartige Neubildung der Nasennebenhöhlen", [], [
        ("0", "Bösartige Neubildung der Kieferhöhle", []),
        ("1", "Bösartige Neubildung der Siebbeinzellen", []),
        ("2", "Bösartige Neubildung der Stirnhöhle", []),
        ("3", "Bösartige Neubildung der Keilbeinhöhle", []),
        ("9", "Bösartige Neubildung einer Nasennebenhöhle, nicht näher bezeichnet", []),
    ]),
    ("C77", "Sekundäre bösartige Neubildung der Lymphknoten", [], [
        ("0", "Sekundäre bösartige Neubildung der Lymphknoten des Kopfes, des Gesichtes und des Halses", ["Halslymphknotenmetastase"]),
    ]),
    ("D10", "Gutartige Neubildung des Mundes und des Pharynx", [], [
        ("0", "Gutartige Neubildung der Lippe", []),
        ("1", "Gutartige Neubildung der Zunge", []),
        ("4", "Gutartige Neubildung der Tonsille", []),
        ("5", "Gutartige Neubildung sonstiger Teile des Oropharynx", []),
        ("6", "Gutartige Neubildung des Nasopharynx", ["Juveniles Nasenrachenfibrom"]),
        ("9", "Gutartige Neubildung des Pharynx, nicht näher bezeichnet", []),
    ]),
    ("D11", "Gutartige Neubildung der großen Speicheldrüsen", [], [
        ("0", "Gutartige Neubildung der Parotis", ["Parotistumor", "Pleomorphes Adenom"]),
        ("7", "Gutartige Neubildung sonstiger großer Speicheldrüsen", []),
        ("9", "Gutartige Neubildung einer großen Speicheldrüse, nicht näher bezeichnet", []),
    ]),
    ("E04", "Sonstige nichttoxische Struma", ["Kropf"], [
        ("0", "Nichttoxische diffuse Struma", []),
        ("1", "Nichttoxischer solitärer Schilddrüsenknoten", []),
        ("2", "Nichttoxische mehrknotige Struma", []),
        ("9", "Nichttoxische Struma, nicht näher bezeichnet", []),
    ]),
    ("F98", "Sonstige Verhaltens- und emotionale Störungen mit Beginn in der Kindheit", [], [
        ("5", "Stottern", ["Balbuties"]),
        ("6", "Poltern", []),
    ]),
    ("L02", "Hautabszess, Furunkel und Karbunkel", [], [
        ("0", "Hautabszess, Furunkel und Karbunkel im Gesicht", []),
        ("1", "Hautabszess, Furunkel und Karbunkel am Hals", []),
    ]),
    ("Q30", "Angeborene Fehlbildungen der Nase", [], [
        ("0", "Choanalatresie", []),
        ("8", "Sonstige angeborene Fehlbildungen der Nase", []),
        ("9", "Angeborene Fehlbildung der Nase, nicht näher bezeichnet", []),
    ]),
    ("Q35", "Gaumenspalte", [], [
        ("1", "Spalte des harten Gaumens", []),
        ("3", "Spalte des weichen Gaumens", []),
        ("5", "Spalte des harten und des weichen Gaumens", []),
        ("9", "Gaumenspalte, nicht näher bezeichnet", []),
    ]),
    ("Q38", "Sonstige angeborene Fehlbildungen der Zunge, des Mundes und des Rachens", [], [
        ("1", "Ankyloglossie", ["Verkürztes Zungenbändchen"]),
    ]),
    ("T70", "Schäden durch Luftdruck und Wasserdruck", [], [
        ("0", "Barotrauma des Ohres", ["Barotrauma", "Fliegerohr"]),
        ("1", "Barotrauma der Nasennebenhöhlen", []),
    ]),
    ("J00", "Akute Rhinopharyngitis", ["Erkältungsschnupfen", "Schnupfen"], []),
    ("J01", "Akute Sinusitis", ["Akute Nasennebenhöhlenentzündung"], [
        ("0", "Akute Sinusitis maxillaris", ["Akute Kieferhöhlenentzündung"]),
        ("1", "Akute Sinusitis frontalis", ["Akute Stirnhöhlenentzündung"]),
        ("2", "Akute Sinusitis ethmoidalis", ["Akute Siebbeinentzündung"]),
        ("3", "Akute Sinusitis sphenoidalis", ["Akute Keilbeinhöhlenentzündung"]),
        ("4", "Akute Pansinusitis", []),
        ("8", "Sonstige akute Sinusitis", []),
        ("9", "Akute Sinusitis, nicht näher bezeichnet", []),
    ]),
    ("J02", "Akute Pharyngitis", ["Rachenentzündung"], [
        ("0", "Streptokokken-Pharyngitis", []),
        ("8", "Akute Pharyngitis durch sonstige näher bezeichnete Erreger", []),
        ("9", "Akute Pharyngitis, nicht näher bezeichnet", ["Halsentzündung"]),
    ]),
    ("J03", "Akute Tonsillitis", ["Mandelentzündung", "Angina tonsillaris"], [
        ("0", "Streptokokken-Tonsillitis", ["Scharlachangina"]),
        ("8", "Akute Tonsillitis durch sonstige näher bezeichnete Erreger", []),
        ("9", "Akute Tonsillitis, nicht näher bezeichnet", []),
    ]),
    ("J04", "Akute Laryngitis und Tracheitis", [], [
        ("0", "Akute Laryngitis", ["Akute Kehlkopfentzündung"]),
        ("1", "Akute Tracheitis", ["Luftröhrenentzündung"]),
        ("2", "Akute Laryngotracheitis", []),
    ]),
    ("J05", "Akute obstruktive Laryngitis und Epiglottitis", [], [
        ("0", "Akute obstruktive Laryngitis", ["Pseudokrupp"]),
        ("1", "Akute Epiglottitis", ["Kehldeckelentzündung"]),
    ]),
    ("J06", "Akute Infektionen der oberen Atemwege", [], [
        ("0", "Akute Laryngopharyngitis", []),
        ("8", "Sonstige akute Infektionen der oberen Atemwege an mehreren Lokalisationen", []),
        ("9", "Akute Infektion der oberen Atemwege, nicht näher bezeichnet", ["Grippaler Infekt"]),
    ]),
    ("J30", "Vasomotorische und allergische Rhinopathie", ["Allergischer Schnupfen"], [
        ("0", "Vasomotorische Rhinopathie", []),
        ("1", "Allergische Rhinopathie durch Pollen", ["Heuschnupfen", "Pollinosis"]),
        ("2", "Sonstige saisonale allergische Rhinopathie", []),
        ("3", "Sonstige allergische Rhinopathie", ["Hausstaubmilbenallergie"]),
        ("4", "Allergische Rhinopathie, nicht näher bezeichnet", []),
    ]),
    ("J31", "Chronische Rhinitis, Rhinopharyngitis und Pharyngitis", [], [
        ("0", "Chronische Rhinitis", ["Chronischer Schnupfen"]),
        ("1", "Chronische Rhinopharyngitis", []),
        ("2", "Chronische Pharyngitis", ["Chronische Rachenentzündung"]),
    ]),
    ("J32", "Chronische Sinusitis", ["Chronische Nasennebenhöhlenentzündung"], [
        ("0", "Chronische Sinusitis maxillaris", ["Chronische Kieferhöhlenentzündung"]),
        ("1", "Chronische Sinusitis frontalis", []),
        ("2", "Chronische Sinusitis ethmoidalis", []),
        ("3", "Chronische Sinusitis sphenoidalis", []),
        ("4", "Chronische Pansinusitis", []),
        ("8", "Sonstige chronische Sinusitis", []),
        ("9", "Chronische Sinusitis, nicht näher bezeichnet", []),
    ]),
    ("J33", "Nasenpolyp", ["Polyposis nasi"], [
        ("0", "Polyp der Nasenhöhle", []),
        ("1", "Polypöse Veränderung der Nasennebenhöhlen", []),
        ("8", "Sonstige Polypen der Nasennebenhöhlen", []),
        ("9", "Nasenpolyp, nicht näher bezeichnet", []),
    ]),
    ("J34", "Sonstige Krankheiten der Nase und der Nasennebenhöhlen", [], [
        ("0", "Abszess, Furunkel und Karbunkel der Nase", ["Nasenfurunkel"]),
        ("1", "Zyste oder Mukozele der Nasennebenhöhlen", []),
        ("2", "Nasenseptumdeviation", ["Nasenscheidewandverkrümmung", "Septumdeviation"]),
        ("3", "Hypertrophie der Nasenmuscheln", ["Muschelhyperplasie"]),
        ("8", "Sonstige näher bezeichnete Krankheiten der Nase", ["Nasenatmungsbehinderung"]),
        ("9", "Krankheit der Nase, nicht näher bezeichnet", []),
    ]),
    ("J35", "Chronische Krankheiten der Gaumenmandeln und der Rachenmandel", [], [
        ("0", "Chronische Tonsillitis", ["Chronische Mandelentzündung"]),
        ("1", "Hyperplasie der Gaumenmandeln", ["Tonsillenhyperplasie"]),
        ("2", "Hyperplasie der Rachenmandel", ["Adenoide", "Polypen"]),
        ("3", "Hyperplasie der Gaumenmandeln mit Hyperplasie der Rachenmandel", []),
        ("8", "Sonstige chronische Krankheiten der Mandeln", []),
        ("9", "Chronische Krankheit der Mandeln, nicht näher bezeichnet", []),
    ]),
    ("J36", "Peritonsillarabszess", ["Mandelabszess"], []),
    ("J37", "Chronische Laryngitis und Laryngotracheitis", [], [
        ("0", "Chronische Laryngitis", ["Chronische Kehlkopfentzündung"]),
        ("1", "Chronische Laryngotracheitis", []),
    ]),
    ("J38", "Krankheiten der Stimmlippen und des Kehlkopfes", [], [
        ("0", "Lähmung der Stimmlippen und des Kehlkopfes", ["Rekurrensparese", "Stimmlippenlähmung"]),
        ("1", "Polyp der Stimmlippen und des Kehlkopfes", ["Stimmlippenpolyp"]),
        ("2", "Stimmlippenknötchen", ["Sängerknötchen", "Schreiknötchen"]),
        ("3", "Sonstige Krankheiten der Stimmlippen", ["Reinke-Ödem"]),
        ("4", "Larynxödem", ["Kehlkopfödem"]),
        ("5", "Laryngospasmus", ["Stimmritzenkrampf"]),
        ("6", "Kehlkopfstenose", []),
        ("7", "Sonstige Krankheiten des Kehlkopfes", []),
    ]),
    ("J39", "Sonstige Krankheiten der oberen Atemwege", [], [
        ("0", "Retropharyngealabszess und Parapharyngealabszess", []),
        ("1", "Sonstiger Abszess des Rachenraumes", []),
        ("2", "Sonstige Krankheiten des Rachenraumes", []),
        ("3", "Überempfindlichkeitsreaktion der oberen Atemwege", []),
        ("8", "Sonstige näher bezeichnete Krankheiten der oberen Atemwege", []),
        ("9", "Krankheit der oberen Atemwege, nicht näher bezeichnet", []),
    ]),
    ("R04", "Blutung aus den Atemwegen", [], [
        ("0", "Epistaxis", ["Nasenbluten"]),
        ("1", "Blutung aus dem Rachen", []),
        ("2", "Hämoptoe", ["Bluthusten"]),
        ("8", "Blutung aus sonstigen Lokalisationen der Atemwege", []),
        ("9", "Blutung aus den Atemwegen, nicht näher bezeichnet", []),
    ]),
    ("R07", "Hals- und Brustschmerzen", [], [
        ("0", "Halsschmerzen", ["Schluckschmerzen"]),
    ]),
    ("R13", "Dysphagie", ["Schluckstörung"], [
        ("0", "Dysphagie mit Beaufsichtigungspflicht während der Nahrungsaufnahme", []),
        ("9", "Sonstige und nicht näher bezeichnete Dysphagie", []),
    ]),
    ("R42", "Schwindel und Taumel", ["Schwindel", "Benommenheit"], []),
    ("R43", "Störungen des Geruchs- und Geschmackssinnes", [], [
        ("0", "Anosmie", ["Riechverlust"]),
        ("1", "Parosmie", ["Geruchsstörung"]),
        ("2", "Parageusie", ["Geschmacksstörung"]),
        ("8", "Sonstige Störungen des Geruchs- und Geschmackssinnes", []),
    ]),
    ("R49", "Störungen der Stimme", [], [
        ("0", "Dysphonie", ["Heiserkeit"]),
        ("1", "Aphonie", ["Stimmverlust"]),
        ("2", "Hypernasalität und Hyponasalität", ["Näseln"]),
        ("8", "Sonstige Störungen der Stimme", []),
    ]),
    ("R59", "Lymphknotenvergrößerung", ["Lymphadenopathie"], [
        ("0", "Lymphknotenvergrößerung, umschrieben", ["Halslymphknotenschwellung"]),
        ("1", "Lymphknotenvergrößerung, generalisiert", []),
        ("9", "Lymphknotenvergrößerung, nicht näher bezeichnet", []),
    ]),
    ("G47", "Schlafstörungen", [], [
        ("3", "Schlafapnoe", ["Obstruktive Schlafapnoe", "Atemaussetzer im Schlaf"]),
    ]),
    ("G51", "Krankheiten des Nervus facialis", [], [
        ("0", "Fazialisparese", ["Gesichtslähmung", "Bell-Lähmung"]),
        ("1", "Entzündung des Ganglion geniculi", []),
    ]),
    ("K11", "Krankheiten der Speicheldrüsen", [], [
        ("0", "Atrophie einer Speicheldrüse", []),
        ("1", "Hypertrophie einer Speicheldrüse", []),
        ("2", "Sialadenitis", ["Speicheldrüsenentzündung", "Parotitis"]),
        ("3", "Abszess einer Speicheldrüse", []),
        ("5", "Sialolithiasis", ["Speichelstein"]),
        ("8", "Sonstige Krankheiten der Speicheldrüsen", []),
        ("9", "Krankheit einer Speicheldrüse, nicht näher bezeichnet", []),
    ]),
    ("K12", "Stomatitis und verwandte Krankheiten", [], [
        ("0", "Rezidivierende orale Aphthen", ["Aphthen"]),
        ("1", "Sonstige Formen der Stomatitis", ["Mundschleimhautentzündung"]),
        ("2", "Phlegmone und Abszess des Mundes", []),
    ]),
    ("C10", "Bösartige Neubildung des Oropharynx", [], [
        ("0", "Bösartige Neubildung der Vallecula epiglottica", []),
        ("2", "Bösartige Neubildung der Seitenwand des Oropharynx", []),
        ("9", "Bösartige Neubildung des Oropharynx, nicht näher bezeichnet", []),
    ]),
    ("C32", "Bösartige Neubildung des Larynx", ["Kehlkopfkrebs"], [
        ("0", "Bösartige Neubildung der Glottis", ["Stimmlippenkarzinom"]),
        ("1", "Bösartige Neubildung der Supraglottis", []),
        ("2", "Bösartige Neubildung der Subglottis", []),
        ("8", "Bösartige Neubildung des Larynx, mehrere Teilbereiche überlappend", []),
        ("9", "Bösartige Neubildung des Larynx, nicht näher bezeichnet", []),
    ]),
    ("D14", "Gutartige Neubildung des Mittelohres und des Atmungssystems", [], [
        ("0", "Gutartige Neubildung des Mittelohres, der Nasenhöhle und der Nasennebenhöhlen", []),
        ("1", "Gutartige Neubildung des Larynx", []),
    ]),
    ("Q17", "Sonstige angeborene Fehlbildungen des Ohres", [], [
        ("0", "Akzessorische Ohrmuschel", ["Aurikularanhang"]),
        ("1", "Makrotie", []),
        ("2", "Mikrotie", []),
        ("3", "Sonstige Fehlbildung der Ohrmuschel", []),
        ("5", "Abstehendes Ohr", ["Segelohren"]),
        ("8", "Sonstige näher bezeichnete angeborene Fehlbildungen des Ohres", []),
        ("9", "Angeborene Fehlbildung des Ohres, nicht näher bezeichnet", []),
    ]),
    ("S00", "Oberflächliche Verletzung des Kopfes", [], [
        ("4", "Oberflächliche Verletzung des Ohres", []),
    ]),
    ("S01", "Offene Wunde des Kopfes", [], [
        ("2", "Offene Wunde der Nase", []),
        ("3", "Offene Wunde des Ohres", ["Ohrmuschelverletzung"]),
    ]),
    ("S02", "Fraktur des Schädels und der Gesichtsschädelknochen", [], [
        ("2", "Nasenbeinfraktur", ["Nasenbeinbruch"]),
    ]),
    ("S09", "Sonstige Verletzungen des Kopfes", [], [
        ("2", "Traumatische Trommelfellruptur", ["Trommelfellverletzung"]),
    ]),
    ("T16", "Fremdkörper im Ohr", ["Fremdkörper im Gehörgang"], []),
    ("T17", "Fremdkörper in den Atemwegen", [], [
        ("0", "Fremdkörper in einer Nasennebenhöhle", []),
        ("1", "Fremdkörper im Nasenloch", ["Fremdkörper in der Nase"]),
        ("2", "Fremdkörper im Rachen", []),
        ("3", "Fremdkörper im Kehlkopf", []),
    ]),
    ("Z01", "Sonstige spezielle Untersuchungen und Abklärungen", [], [
        ("1", "Untersuchung der Ohren und des Gehörs", ["Hörtest"]),
    ]),
    ("Z96", "Vorhandensein von anderen funktionellen Implantaten", [], [
        ("2", "Vorhandensein von otologischen und audiologischen Implantaten", ["Cochlea-Implantat"]),
    ]),
    ("Z97", "Vorhandensein anderer medizinischer Geräte", [], [
        ("4", "Vorhandensein eines externen Hörgerätes", ["Hörgeräteträger"]),
    ]),
]

EBM = [
    ("01100", "Unvorhergesehene Inanspruchnahme zwischen 19 und 22 Uhr", 196),
    ("01101", "Unvorhergesehene Inanspruchnahme zwischen 22 und 7 Uhr", 318),
    ("01102", "Inanspruchnahme an Samstagen zwischen 7 und 14 Uhr", 106),
    ("01410", "Besuch eines Kranken wegen der Erkrankung", 215),
    ("01430", "Verwaltungskomplex", 12),
    ("01435", "Telefonische Beratung durch den Arzt", 88),
    ("01436", "Konsultationspauschale", 36),
    ("01450", "Zuschlag für die Videosprechstunde", 40),
    ("09210", "HNO-Grundpauschale bis zum vollendeten 5. Lebensjahr", 266),
    ("09211", "HNO-Grundpauschale vom 6. bis zum vollendeten 59. Lebensjahr", 213),
    ("09212", "HNO-Grundpauschale ab Beginn des 60. Lebensjahres", 228),
    ("09220", "Zuschlag für die fachärztliche Grundversorgung", 30),
    ("09222", "Zuschlag zu den Grundpauschalen für die Überweisung", 10),
    ("09310", "Ohrmikroskopie beider Ohren", 84),
    ("09311", "Lupenlaryngoskopie", 82),
    ("09312", "Flexible Endoskopie des Kehlkopfes und des Rachens", 145),
    ("09313", "Endoskopie der Nase und der Nasennebenhöhlen", 121),
    ("09314", "Stroboskopie der Stimmlippen", 142),
    ("09315", "Funktionsprüfung des Gesichtsnervs", 97),
    ("09316", "Entfernung eines Fremdkörpers aus dem Gehörgang", 66),
    ("09317", "Vordere Nasentamponade bei Nasenbluten", 75),
    ("09318", "Hintere Nasentamponade bei Nasenbluten", 163),
    ("09320", "Tonschwellenaudiometrie beider Ohren", 77),
    ("09321", "Sprachaudiometrie mit Einsilbern und Zahlwörtern", 101),
    ("09322", "Tympanometrie mit Stapediusreflexmessung", 58),
    ("09323", "Messung otoakustischer Emissionen", 79),
    ("09324", "Hirnstammaudiometrie", 274),
    ("09325", "Gleichgewichtsprüfung mit Videonystagmographie", 221),
    ("09326", "Kalorische Prüfung beider Gleichgewichtsorgane", 132),
    ("09327", "Riechtest mit standardisierten Riechstoffen", 64),
    ("09328", "Rhinomanometrie", 71),
    ("09329", "Erstversorgung mit Hörgeräten, Anpassung und Überprüfung", 256),
    ("09330", "Nachsorge der Hörgeräteversorgung", 119),
    ("09331", "Tinnitusdiagnostik mit Verdeckungskurven", 138),
    ("09332", "Parazentese des Trommelfells", 92),
    ("09333", "Einlegen eines Paukenröhrchens", 187),
    ("09334", "Spülung des Gehörganges", 31),
    ("09335", "Reinigung des Gehörganges unter dem Mikroskop", 58),
    ("09336", "Punktion der Kieferhöhle", 110),
    ("09337", "Eröffnung eines Peritonsillarabszesses", 205),
    ("09338", "Ätzung der Nasenschleimhaut bei Nasenbluten", 44),
    ("09339", "Behandlung einer Stimmstörung, je Sitzung", 126),
    ("09340", "Übende Behandlung bei Schluckstörungen", 129),
    ("09341", "Lagerungsmanöver bei Lagerungsschwindel", 68),
    ("09342", "Vorsorgeuntersuchung des Gehörs bei Neugeborenen", 93),
    ("09360", "Kleinchirurgischer Eingriff I im Kopf-Hals-Bereich", 97),
    ("09361", "Kleinchirurgischer Eingriff II im Kopf-Hals-Bereich", 189),
    ("09362", "Kleinchirurgischer Eingriff III im Kopf-Hals-Bereich", 324),
    ("09364", "Präoperative Abklärung vor einem HNO-Eingriff", 142),
    ("09365", "Nachsorge nach einem ambulanten HNO-Eingriff", 97),
    ("09370", "Sonographie der Halsweichteile", 115),
    ("09371", "Sonographie der Nasennebenhöhlen", 68),
    ("09372", "Sonographie der Speicheldrüsen", 104),
    ("09373", "Duplexsonographie der Halsgefäße", 186),
]

GOAE = [
    ("1", "Beratung, auch telefonisch", 80),
    ("3", "Eingehende Beratung von mindestens zehn Minuten", 150),
    ("5", "Symptombezogene Untersuchung", 80),
    ("6", "Vollständige Untersuchung des Hals-Nasen-Ohren-Bereichs", 100),
    ("7", "Vollständige Untersuchung eines Organsystems", 160),
    ("34", "Erörterung einer lebensverändernden Erkrankung", 300),
    ("75", "Ausführlicher schriftlicher Krankheits- und Befundbericht", 130),
    ("410", "Sonographie eines Organs", 200),
    ("420", "Sonographie jedes weiteren Organs", 80),
    ("1400", "Genaue Hörprüfung mit Einschluss des Otoskops", 60),
    ("1401", "Hörprüfung mittels einfacher audiologischer Testverfahren", 60),
    ("1403", "Tonschwellenaudiometrie für Luft- und Knochenleitung", 158),
    ("1404", "Sprachaudiometrie in Ruhe und im Störgeräusch", 158),
    ("1405", "Überschwellige Audiometrie zur Prüfung des Lautheitsausgleichs", 63),
    ("1406", "Kinderaudiometrie bis zum vollendeten 7. Lebensjahr", 182),
    ("1407", "Tympanometrie mit Messung der Trommelfellbeweglichkeit", 182),
    ("1408", "Messung der Stapediusreflexe beider Ohren", 145),
    ("1409", "Messung otoakustischer Emissionen", 400),
    ("1412", "Experimentelle Prüfung des Gleichgewichtsorgans", 91),
    ("1413", "Elektronystagmographische Untersuchung", 182),
    ("1414", "Optokinetische Prüfung", 91),
    ("1415", "Untersuchung auf Spontan- und Provokationsnystagmus", 91),
    ("1416", "Lagerungsprüfung bei Schwindel", 70),
    ("1417", "Rhinomanometrische Untersuchung", 91),
    ("1418", "Endoskopische Untersuchung der Nasenhaupthöhlen", 180),
    ("1425", "Ausstopfung der Nase von vorn bei Nasenbluten", 45),
    ("1426", "Ausstopfung der Nase von vorn und hinten bei Nasenbluten", 130),
    ("1427", "Entfernung von Fremdkörpern aus dem Naseninnern", 100),
    ("1428", "Operative Entfernung eines Fremdkörpers aus der Nase", 300),
    ("1429", "Kauterisation im Naseninnern", 60),
    ("1430", "Operative Eröffnung eines Nasenfurunkels", 100),
    ("1435", "Stillung von Nasenbluten mittels Ätzung", 40),
    ("1436", "Gezielte chemische Ätzung im Kehlkopf", 40),
    ("1438", "Teilweise oder vollständige Abtragung einer Nasenmuschel", 400),
    ("1467", "Operative Eröffnung einer Kieferhöhle vom Mundvorhof aus", 830),
    ("1468", "Punktion einer Kieferhöhle mit Spülung", 90),
    ("1480", "Spülung der Kieferhöhle über einen liegenden Zugang", 40),
    ("1500", "Eröffnung eines Peritonsillarabszesses", 200),
    ("1505", "Eröffnung eines Zungenabszesses", 200),
    ("1530", "Untersuchung des Kehlkopfes mit dem Laryngoskop", 150),
    ("1533", "Schwebe- oder Stützlaryngoskopie", 350),
    ("1555", "Stimmtherapie bei Kehlkopflähmung, je Sitzung", 90),
    ("1559", "Stroboskopische Untersuchung der Stimmlippen", 120),
    ("1565", "Entfernung von obturierenden Ohrenschmalzpfröpfen", 45),
    ("1566", "Ausspülung des Gehörganges", 45),
    ("1567", "Spaltung eines Gehörgangsfurunkels", 80),
    ("1569", "Entfernung eines nicht festsitzenden Fremdkörpers aus dem Gehörgang", 74),
    ("1570", "Entfernung eines festsitzenden Fremdkörpers aus dem Gehörgang", 148),
    ("1575", "Parazentese des Trommelfells", 130),
    ("1576", "Einlegen eines Paukenröhrchens", 220),
    ("1578", "Gezielte Ätzung im Gehörgang oder am Trommelfell", 40),
    ("1585", "Luftdusche des Mittelohres, einseitig", 40),
    ("1586", "Katheterismus der Ohrtrompete", 74),
    ("1588", "Politzer-Luftdusche beider Ohren", 40),
]


def icd_catalogue():
    codes = []
    for category, title, synonyms, subcodes in ICD:
        if not subcodes:
            codes.append({"code": category, "klassentitel": title, "synonyms": synonyms})
            continue
        for suffix, subtitle, subsynonyms in subcodes:
            entry = {"code": f"{category}.{suffix}", "klassentitel": subtitle}
            if subsynonyms or synonyms:
                entry["synonyms"] = subsynonyms + [s for s in synonyms if s not in subsynonyms]
            codes.append(entry)
    return {"version": "2026-hno", "codes": codes}


def rule_catalogue(rows, unit):
    return {"version": "2026-hno",
            "codes": {code: {"name": name, unit: value} for code, name, value in rows}}


def write(name, document):
    text = json.dumps(document, ensure_ascii=False, indent=1) + "\n"
    (OUT / name).write_text(text, encoding="utf-8")


if __name__ == "__main__":
    OUT.mkdir(exist_ok=True)
    write("icd10gm_2026_hno.json", icd_catalogue())
    write("ebm_hno_rules.json", rule_catalogue(EBM, "punkte"))
    write("goae_hno_rules.json", rule_catalogue(GOAE, "punkte"))
