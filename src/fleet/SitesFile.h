#pragma once
// The sites file of the fleet: the door stations a maintenance company looks after, one entry
// each, in UTF-8 JSON:
//
//   {"stations": [
//     {"name": "Quayside Court A", "port": "tcp://10.1.2.3:4001"},
//     {"name": "Quayside Court B", "port": "rfc2217://10.1.2.4:2217", "serial": "00012345"}
//   ]}
//
// "name" names the station in every row, in the archive's summaries and in the backup files
// (DIR/<name>.ddx), so it must be usable as a file name; "port" is a network address
// (tcp://HOST:PORT, rfc2217://HOST:PORT) or a serial device path (/dev/...); "serial", when
// given, is the serial number the station must report: another one is that station's failure
// and nothing is written.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

struct Site {
    QString name;
    QString port;
    QString serial;  // empty: any
    bool operator==(const Site&) const = default;
};

struct SitesList {
    std::vector<Site> sites;
    // What was mended while reading, one sentence each ("line 4: the name \"A/B\" holds a path
    // separator; it is used as \"A-B\"").
    QStringList notes;
};

// Reads the sites from the file's bytes. Throws Failure (no language key) with the whole
// message "FILE: line N: reason" for JSON that does not parse (the parser's offset turned into
// a line), a document that is not {"stations": [...]}, a station that is no object, lacks its
// name or port, has an empty one, repeats another's name (also after mending, and ignoring
// case: the backup files would overwrite each other), names a port that is no valid address,
// carries an unknown key or a serial that is not a text, and for an empty list. A name is
// mended, not refused, when it holds a path separator ("/" or "\"): each becomes "-" and a
// note says so; a name that is "." or ".." or starts with "." is refused.
SitesList ParseSites(const QByteArray& bytes, const QString& fileName);

// The same from a file (read within the project's bounded reading). Throws Failure, also when
// the file cannot be read.
SitesList ReadSitesFile(const QString& fileName);
