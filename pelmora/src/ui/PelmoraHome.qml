import QtQuick
import Tavrin

// Stand-in home view until the compressor's screen exists: the frame's chrome, empty.
TavrinShell {}
