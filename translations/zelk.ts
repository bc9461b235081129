<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="en">
<context>
    <name>CommandLine</name>
    <message>
        <source>zelk: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>zelk: unknown option %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>zelk: unknown options %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage: zelk [SETUP FILE]
       zelk -- SETUP FILE
       zelk -h | --help | -v | --version

ZELK is a MIDI control surface. The arguments after the options, joined by single
blanks, are the path of a setup file (.stp) to load at start; a path that starts
with &quot;-&quot; goes after &quot;--&quot;. Without one, ZELK starts with the default setup and
sends no MIDI until a device is chosen in Settings &gt; Midi Setup.

Options:
  -h, --help     print this usage and exit
  -v, --version  print the version and exit
  --             end of the options: what follows is the setup file&apos;s path

Environment: ZELK_MIDI_API=alsa|jack forces the MIDI system; ZELK_DEBUG=1 shows
Qt&apos;s notes and warnings.
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KeyboardPanel</name>
    <message>
        <source>not assigned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keyboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>data1 offset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>data2 offset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Added to the first data byte (note or controller) of every event the keys send, -64 to 64</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Added to the second data byte (velocity or value) of every event the keys send, -64 to 64</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>key data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>note off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>note on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>poly aftertouch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>control change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>program change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>aftertouch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pitch bend</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>data1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>data2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>key shortcut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>keyboard modes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>play mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>edit mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>show mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>apply values to current index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>test midi message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sustain</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>values set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0 to 191</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>192 to 383</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>384 to 575</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>576 to 767</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>768 to 959</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>index offset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The kind of message of the event at the index, and of the test message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel of the event, 1 to 16</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First data byte of the event (note or controller number), 0 to 127</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Second data byte of the event (velocity or value), 0 to 127</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The PC key that plays the event: press a key here to choose it, then apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number of the event shown and edited here, 0 to 1001</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply the values to the event at the index, then go to the event before it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply the values to the event at the index, then go to the event after it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On-screen and PC keys play their events</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A click on a key shows its event here to edit it; nothing is sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A PC key or a click on a key shows its event and its key shortcut; nothing is sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Store the type, channel, data and key shortcut in the event at the index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send the message in the boxes; a note-on ends with its note-off when the button is let go</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hold the sustain pedal (controller 64) on all 16 channels; Alt holds it in play mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The keys play the events %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number of the event the first key plays; the set buttons set it too</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>keys</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>key %1: no event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>type %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>key %1: %2, channel %3, data1 %4, data2 %5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>index %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LearnMenu</name>
    <message>
        <source>Learn Controller</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QtMessages</name>
    <message>
        <source>zelk: cannot open a display (neither DISPLAY nor WAYLAND_DISPLAY is set); run ZELK inside a desktop session or set DISPLAY</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; or &apos;%2&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no X server answers there</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no Wayland compositor answers there</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no X server or Wayland compositor answers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>zelk: cannot open the display %1 (%2); set DISPLAY or run ZELK inside a desktop session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no Qt platform plugin could be started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>zelk: cannot open the display %1 (%2); set ZELK_DEBUG=1 to see Qt&apos;s messages</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QtPrompts</name>
    <message>
        <source>Setup files (*.stp)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetupCommands</name>
    <message>
        <source>7bit Sliders  1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>7bit Sliders  2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>7bit Sliders  3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>7bit Sliders  4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>14bit Sliders  1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>14bit Sliders  2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XYin  1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XYin  2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keyboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The setup file &quot;%1&quot; could not be loaded: %2
The current setup is unchanged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The setup could not be saved. %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SliderPanel</name>
    <message>
        <source>CC msb:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CC  lsb:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current Value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Control Comment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Values List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CCs Instr Call</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>P-fields</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send Current CCs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CC:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send Note-On</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chan.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Num.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Activate Note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl Range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Min:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CC offset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expon Curve</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>view32</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>view64</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller number of the selected slider&apos;s high half (MSB), CC offset included; taken when you leave the box</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller number of the selected slider&apos;s low half (LSB), CC offset included; taken when you leave the box</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller number the selected slider sends, CC offset included; taken when you leave the box</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the first 32 sliders in one row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show all 64 sliders in two rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The selected slider&apos;s value within its Min to Max range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comment of the selected slider, saved with the setup and written after its line in the exports</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add the current value of every slider to the Copy Board</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add an instrument call with every slider&apos;s controller, range and value to the Copy Board</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add every slider&apos;s value as p-fields of a score line to the Copy Board</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send every slider&apos;s controller at its present value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel of the test note, 1 to 16</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Note number of the test note, 0 to 127</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velocity of the test note, 0 to 127</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tick to send the test note&apos;s note-on, untick to send its note-off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The value the selected slider&apos;s bottom stands for</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The value the selected slider&apos;s top stands for</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Added to the controller number of every slider of this panel; taken when you leave the box</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MIDI channel the sliders send on, 1 to 16</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exponent of the selected slider&apos;s response curve, 0 to 0.99; Linear or 0 for a straight line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>14bit Slider</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>7bit Slider</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CC %1 and %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CC %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zelk::AboutWindow</name>
    <message>
        <source>About Brondavel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ZELK ver.%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A MIDI control surface</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sliders, XY pads and a keyboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>click to go on</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zelk::CopyBoardWindow</name>
    <message>
        <source>Slider Copy Board</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The texts the panels exported: select and copy them from here. Typing here does not change the text the setup saves.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zelk::MainWindow</name>
    <message>
        <source>Sldr1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sliders 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sdr2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sliders 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sldr3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sliders 3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sldr4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sliders 4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>14bit1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>14 bit Sliders 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>14bit2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>14 bit Sliders 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XYin1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XYin 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XYin2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>XYin 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keyboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Midi Keyboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a setup file (Ctrl+O)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the setup to a file (Ctrl+S)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MIDI setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the MIDI output and input devices (Ctrl+M)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Panels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open or close the %1 window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show toolbars</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the tool strips above the sliders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Note on/off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send a note-on before and a note-off after the controllers a slider or pad sends</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update controller values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update option</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the values of moved controls and the settings of the chosen one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update Always</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show values while a control is dragged, not only when it is let go</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CopyBoard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open CopyBoard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the Copy Board with the texts the panels exported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear CopyBoard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Empty the Copy Board</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open Setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save Setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recent Setups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open one of the setups opened or saved last</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear Recent Setups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Empty the list of recent setups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Toolbars</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Copy Board</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show button area</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the buttons and switches under the menu bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open/close windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Midi Setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update Values Display</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When the panels show the values of moved controls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn the showing of controller values off or on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Always</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show values while a control is dragged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only when mouse button is releasing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show values only when the mouse button lets a control go</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto note on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Brondavel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the program&apos;s name and version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The setup file &quot;%1&quot; could not be loaded: %2
ZELK starts with the default setup.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open this setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Notes Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End every note ZELK holds and reset all 16 channels, without touching the connections (F12)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zelk::MidiDeviceDialog</name>
    <message>
        <source>MIDI Setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MIDI In Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The MIDI input device, kept with the setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MIDI Out Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The device ZELK sends to; device 0 is ZELK&apos;s own port, ZELK Out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep the chosen devices and open the output device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close without changing the devices (Esc)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to find a MIDI device. If you don&apos;t have%1a MIDI card, you must install a virtual loopback device%1such as &apos;Parro&apos;s Loopback and Parro&apos;s Midi Cable</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zelk::XyPanel</name>
    <message>
        <source>XYin %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X CC:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y CC:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Values List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CCs Instr Call</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>P-fields</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send Current CCs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CC offset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send Note-On</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Num.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chan.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Activate Note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl Range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X-min:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X-max:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y-min:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y-max:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expon Curve</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller number the selected pad&apos;s X sends, CC offset included; taken when you leave the box</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller number the selected pad&apos;s Y sends, CC offset included; taken when you leave the box</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add the current value of every pad&apos;s X and Y to the Copy Board</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add an instrument call with every pad&apos;s controllers, ranges and values to the Copy Board</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add every pad&apos;s X and Y value as p-fields of a score line to the Copy Board</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send every pad&apos;s X and Y controllers at their present values</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comment of the selected pad&apos;s X, saved with the setup and written in the exports</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comment of the selected pad&apos;s Y, saved with the setup and written in the exports</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Added to the controller number of every pad of this panel; taken when you leave the box</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Note number of the test note, 0 to 127</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel of the test note, 1 to 16</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velocity of the test note, 0 to 127</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tick to send the test note&apos;s note-on, untick to send its note-off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The value the selected pad&apos;s X stands for at its left edge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The value the selected pad&apos;s X stands for at its right edge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The value the selected pad&apos;s Y stands for at its top edge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The value the selected pad&apos;s Y stands for at its bottom edge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exponent of the selected pad&apos;s X response curve, 0 to 0.99; Linear or 0 for a straight line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exponent of the selected pad&apos;s Y response curve, 0 to 0.99; Linear or 0 for a straight line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MIDI channel the pads send on, 1 to 16</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
