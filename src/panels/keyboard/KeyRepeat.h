// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a held PC key's auto-repeat reaches the program.

namespace zelk {

// Asks the window system to report a held key's auto-repeat as repeated key-downs only, with no
// key-up before each (on X11: XKB's detectable auto-repeat, for this program's connection).
// Then every key-up that comes is a real release. X otherwise sends each repeat as a key-up and
// a key-down with one time stamp, and the two do not always reach the program together.
// True when the window system does so; false elsewhere (then repeats come as repeated key-downs
// or as pairs that Qt marks, or the pair's shared time stamp tells it). The answer is kept for
// keyUpsAreReleases().
bool askForRepeatsWithoutKeyUps();

// Whether every key-up that comes is a real release: the window system said yes when asked to
// leave the key-ups out of a held key's repeats. Then a key-up and a key-down of one key within
// one millisecond are a key let go and struck again, although they share a time stamp and Qt
// marks them as a repeat. Set by askForRepeatsWithoutKeyUps(), and by tests.
bool keyUpsAreReleases();
void setKeyUpsAreReleases(bool releases);

}  // namespace zelk
