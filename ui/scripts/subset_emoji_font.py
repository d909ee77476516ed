#!/usr/bin/python3
"""Cuts the bundled colour emoji font into chunks of sequences, each in both colour forms.

usage: subset_emoji_font.py FONT CHUNKS_FILE OUTPUT_DIR

CHUNKS_FILE is JSON: [{"key": "15.1", "sequences": ["🐦‍🔥", ...]}, ...]. For each chunk and
form it writes OUTPUT_DIR/emoji-fallback-<key>-<form>.woff2; the forms are "colr" (COLR v1 +
CPAL: what Chromium and WebView2 paint) and "svg" (the SVG table: what WebKitGTK paints). Each
is a woff2 with the glyf outlines and horizontal advances kept (the engines lay the glyphs out by
them), and only the ligatures that make one of the chunk's sequences. Prints JSON: each chunk's
key with the code points its subset maps, in hex (its face's unicode-range; the same in both
forms).
"""

import io
import json
import multiprocessing
import os
import re
import sys
from concurrent.futures import ProcessPoolExecutor
from copy import deepcopy

from fontTools import subset
from fontTools.subset.svg import closure_element_ids, etree, group_elements_by_id, subset_elements
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.S_V_G_ import SVGDocument

COLOUR_TABLES = {"colr": ["SVG "], "svg": ["COLR", "CPAL"]}
# Subsetting one chunk of one form takes seconds to a minute: the jobs run side by side.
MAX_WORKERS = 8


def sequence_glyphs(font, sequence):
    """The glyphs the cmap gives for a sequence's code points, or None when one is missing."""
    cmap = font.getBestCmap()
    glyphs = [cmap.get(ord(char)) for char in sequence]
    return None if None in glyphs else glyphs


def drop_other_ligatures(font, sequences):
    """Keeps the ligatures that form one of the sequences (with or without its FE0F), so that the
    subset does not carry every older sequence its pieces can also make."""
    wanted = set()
    for sequence in sequences:
        for form in {sequence, sequence.replace("\ufe0f", "")}:
            glyphs = sequence_glyphs(font, form)
            if glyphs and len(glyphs) > 1:
                wanted.add(tuple(glyphs))
    for lookup in font["GSUB"].table.LookupList.Lookup:
        for sub in lookup.SubTable:
            table = sub.ExtSubTable if lookup.LookupType == 7 else sub
            if not hasattr(table, "ligatures"):
                continue
            for first, ligatures in list(table.ligatures.items()):
                kept = [lig for lig in ligatures if (first, *lig.Component) in wanted]
                if kept:
                    table.ligatures[first] = kept
                else:
                    del table.ligatures[first]


PIECE_OF_A_GLYPH = re.compile(r"^glyph\d+\.")


def split_svg_documents(font):
    """Smaller SVG documents. Noto keeps most glyphs in one document of several megabytes, and
    WebKitGTK reads a glyph's whole document each time it draws one: a few hundred milliseconds
    a glyph. Each glyph gets a document of its own with the elements it refers to. Glyphs drawn
    with pieces of another glyph (the flags share one waving cloth) get the whole document pruned
    to what they use, as the subsetter prunes: taken out of their places, those pieces lose their
    colours."""
    documents = []
    for document in font["SVG "].docList:
        if document.startGlyphID == document.endGlyphID:
            documents.append(document)
            continue
        svg = etree.fromstring(
            document.data.encode("utf-8"),
            parser=etree.XMLParser(huge_tree=True, remove_blank_text=True, resolve_entities=False),
        )
        elements = group_elements_by_id(svg)
        for glyph_id in range(document.startGlyphID, document.endGlyphID + 1):
            glyph_element_id = f"glyph{glyph_id}"
            if glyph_element_id not in elements:
                continue
            wanted = {glyph_element_id}
            closure_element_ids(elements, wanted)
            if any(PIECE_OF_A_GLYPH.match(element_id) for element_id in wanted):
                # Pruned in place instead, which keeps every piece where it was.
                pruned = deepcopy(svg)
                subset_elements(pruned, wanted)
                documents.append(SVGDocument(etree.tostring(pruned).decode("utf-8"), glyph_id, glyph_id, False))
                continue
            root = etree.Element(svg.tag, svg.attrib, nsmap=svg.nsmap)
            defs = etree.SubElement(root, f"{{{svg.nsmap[None]}}}defs")
            for element_id in sorted(wanted - {glyph_element_id}):
                element = elements.get(element_id)
                # An element inside another kept one comes along with it.
                if element is None or any(a.attrib.get("id") in wanted for a in element.iterancestors()):
                    continue
                defs.append(deepcopy(element))
            if len(defs) == 0:
                root.remove(defs)
            root.append(deepcopy(elements[glyph_element_id]))
            documents.append(SVGDocument(etree.tostring(root).decode("utf-8"), glyph_id, glyph_id, False))
    font["SVG "].docList = sorted(documents, key=lambda document: document.startGlyphID)


# The source font as a plain TrueType file, read once: each job parses its own copy of it.
SOURCE = None


def subset_chunk(job):
    """Writes one chunk in one form; yields the code points its subset maps."""
    sequences, form, output = job
    # The source's own time stamp, not the time of the build: the same inputs give the same bytes.
    font = TTFont(io.BytesIO(SOURCE), recalcTimestamp=False)
    # Before subsetting, so that no outline only the other form draws with is kept (the subsetter
    # also keeps an SVG table it is told to drop).
    for tag in COLOUR_TABLES[form]:
        del font[tag]
    drop_other_ligatures(font, sequences)

    options = subset.Options()
    options.flavor = "woff2"
    options.layout_features = ["*"]
    options.drop_tables += ["vhea", "vmtx"]
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14]
    options.hinting = False
    options.notdef_outline = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(text="".join(sequences))
    subsetter.subset(font)
    if form == "svg":
        split_svg_documents(font)
    subset.save_font(font, output, options)
    return sorted(font.getBestCmap())


def main(argv):
    global SOURCE
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    font_path, chunks_path, output_dir = argv[1:]
    with open(chunks_path, encoding="utf-8") as handle:
        chunks = json.load(handle)
    source = TTFont(font_path, recalcTimestamp=False)
    source.flavor = None
    buffer = io.BytesIO()
    source.save(buffer)
    SOURCE = buffer.getvalue()

    jobs = [
        (chunk["sequences"], form, os.path.join(output_dir, f"emoji-fallback-{chunk['key']}-{form}.woff2"))
        for chunk in chunks
        for form in COLOUR_TABLES
    ]
    # Forked workers share the decoded source font; the largest chunks start first.
    order = sorted(range(len(jobs)), key=lambda index: -len(jobs[index][0]))
    workers = min(len(jobs), os.cpu_count() or 1, MAX_WORKERS)
    with ProcessPoolExecutor(max_workers=workers, mp_context=multiprocessing.get_context("fork")) as pool:
        results = dict(zip(order, pool.map(subset_chunk, [jobs[index] for index in order])))
    code_points = {}
    for index, (_, form, _) in enumerate(jobs):
        key = chunks[index // len(COLOUR_TABLES)]["key"]
        mapped = [f"{code_point:X}" for code_point in results[index]]
        if code_points.setdefault(key, mapped) != mapped:
            sys.stderr.write(f"the two forms of chunk {key} map different code points\n")
            return 1
    json.dump(code_points, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
