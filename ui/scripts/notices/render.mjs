// The third-party notice in its two forms: a plain text for people (the settings page and the
// Windows zip and installer) and a Debian machine-readable copyright file. Pure: the inputs are
// read by build-notice.mjs.

/**
 * @typedef {object} Component
 * @property {string} name
 * @property {string} version
 * @property {string} license     SPDX id
 * @property {string} copyright   one holder a line
 * @property {string} licenseText the component's own licence text, or '' to use the standard text
 * @property {string | null} source
 * @property {string} shipped     what of it the program carries
 * @property {string} [files]     the Files field of the Debian copyright file
 */

/**
 * @typedef {object} NoticeInput
 * @property {string} programName
 * @property {string} version
 * @property {string} build          "linux" or "windows"
 * @property {string} vendor
 * @property {string} contact        Upstream-Contact
 * @property {string} homepage
 * @property {string} projectCopyright
 * @property {string} projectLicense SPDX id
 * @property {string} projectLicenseText
 * @property {Component[]} components
 * @property {Record<string, string>} standardTexts licence id → text (config/licences)
 */

const RULE = '='.repeat(78);
const BUILD_NAMES = { linux: 'Linux', windows: 'Windows' };

/** @param {Component} c */
function title(c) {
  return c.version ? `${c.name} ${c.version}` : c.name;
}

/**
 * The standard text of each licence id used, for ids whose components bring none of their own the
 * first such text; an id with neither is an error.
 * @param {NoticeInput} input
 * @returns {Map<string, string>}
 */
export function licenceTexts(input) {
  const texts = new Map();
  const used = [input.projectLicense, ...input.components.map((c) => c.license)];
  for (const id of used) {
    if (texts.has(id)) continue;
    const text =
      input.standardTexts[id] ?? input.components.find((c) => c.license === id && c.licenseText)?.licenseText;
    if (!text) throw new Error(`no text for the licence ${id}: add config/licences/${id}.txt`);
    texts.set(id, text.trimEnd());
  }
  return texts;
}

/** @param {NoticeInput} input */
export function renderTextNotice(input) {
  const texts = licenceTexts(input);
  const build = BUILD_NAMES[/** @type {'linux' | 'windows'} */ (input.build)] ?? input.build;
  const lines = [
    `${input.programName} ${input.version} (${build}): licences and third-party notices`,
    '',
    `${input.programName} is made by ${input.vendor} and released under the ${input.projectLicense} licence.`,
    'It carries the following third-party components, each under its own licence:',
    '',
    ...input.components.map((c) => `  ${title(c)} (${c.license}): ${c.shipped}`),
    '',
  ];
  const section = (/** @type {string} */ heading, /** @type {string[]} */ fields, /** @type {string} */ text) => {
    lines.push(RULE, heading, ...fields, '', text.trimEnd(), '');
  };
  section(
    input.programName,
    [`Copyright: ${input.projectCopyright}`, `License: ${input.projectLicense}`],
    input.projectLicenseText,
  );
  for (const c of input.components) {
    const fields = [
      ...c.copyright.split('\n').map((holder, i) => `${i === 0 ? 'Copyright: ' : '           '}${holder}`),
      `License: ${c.license}`,
    ];
    if (c.source) fields.push(`Source: ${c.source}`);
    const own = c.licenseText.trim();
    section(title(c), fields, own || `${texts.get(c.license)}`);
  }
  return `${lines.join('\n').trimEnd()}\n`;
}

/** A field value continued over lines, as deb822 wants: blank lines become " .". */
function continued(/** @type {string} */ text) {
  return text
    .trimEnd()
    .split('\n')
    .map((line) => (line.trim() === '' ? ' .' : ` ${line.trimEnd()}`))
    .join('\n');
}

/** @param {string} field @param {string} value */
function multiline(field, value) {
  const [first, ...rest] = value.split('\n');
  return [`${field}: ${first}`, ...rest.map((line) => ` ${line}`)].join('\n');
}

/** @param {NoticeInput} input */
export function renderDebianCopyright(input) {
  const texts = licenceTexts(input);
  const paragraphs = [
    [
      'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/',
      `Upstream-Name: ${input.programName}`,
      `Upstream-Contact: ${input.contact}`,
      `Source: ${input.homepage}`,
    ].join('\n'),
    ['Files: *', `Copyright: ${input.projectCopyright}`, `License: ${input.projectLicense}`].join('\n'),
  ];
  for (const c of input.components) {
    if (!c.files) throw new Error(`${c.name}: no files pattern for the Debian copyright file`);
    paragraphs.push(
      [
        `Files: ${c.files}`,
        multiline('Copyright', c.copyright),
        `License: ${c.license}`,
        multiline('Comment', `${title(c)}: ${c.shipped}.`),
      ].join('\n'),
    );
  }
  for (const [id, text] of texts) paragraphs.push(`License: ${id}\n${continued(text)}`);
  return `${paragraphs.join('\n\n')}\n`;
}
