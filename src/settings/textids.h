#pragma once
// The names of the interface texts: text(textid::ready) is text 25 of the interface language. The
// numbers are those of the string resources (texts.cpp holds the table in this order), so a name
// keeps its number for good; new texts are added at the end.
namespace zov {

enum class textid : int {
    languagename = 0,    // the language's own name, as the language dialog lists it
    programtitle,        // the program's name, in the title and the about box
    programmenu,         // menu Program
    startitem,           // Program > Start
    settingsmenu,        // menu Settings
    environmentitem,     // Settings > Environment
    restartnotice,       // a changed language shows after a restart
    okbutton,            // OK
    cancelbutton,        // Cancel
    languagelabel,       // the language dialog's group
    environmenttitle,    // the language dialog's title
    voicetitle,          // the voice dialog's title, said when it opens
    voiceslabel,         // the voice list's label
    pitchlabel,          // the pitch bar's label
    speedlabel,          // the speed bar's label
    volumelabel,         // the volume bar's label
    choosevoicebutton,   // the voice dialog's button that chooses the voice
    closebutton,         // Close
    voiceturnedoff,      // the voice dialog refused while speech is not allowed
    voiceselected,       // said when a voice has been chosen
    soundsitem,          // Settings > Sounds
    soundstitle,         // the sound dialog's title
    usevoicecheck,       // the sound dialog's box that allows speech
    enterdatatitle,      // the input dialog's title
    keyfilename,         // the key file's name without ".eky"
    ready,               // printed and said when a run has ended
    screenname,          // the screen's accessible name, said when the review window opens
    usesapi5item,        // Settings > Use SAPI5 voice
    soundvolumelabel,    // the sound dialog's volume bar
    emptyline,           // said for an empty line or edit text
    endofscreen,         // said when the review window closes
    linelabel,           // "line" of the review window's position
    columnlabel,         // "column" of the review window's position
    exititem,            // Program > Exit
    helpmenu,            // menu Help
    aboutitem,           // Help > About
    abouttitle,          // the about box's title
    versionlabel,        // "version" in the about box
    voiceitem,           // Settings > Voice
    zovekasoundscheck,   // the sound dialog's box that allows sound signals
    novoices,            // speech cannot be allowed without a voice
    screenfull,          // the screen is full
    filenotfound,        // a data file is missing
    unknownvoice,        // the voice named in the settings file is not installed
    pleaseretype,        // the input dialog's title when asking again
    exitprogrambutton,   // the input dialog's button that ends the program
    braillekeyboarditem, // Settings > Braille keyboard
    // Programs of the user's own
    openprogramitem,        // Program > Open
    builtinprogramitem,     // Program > Built-in program
    programfilenametitle,   // the question of Program > Open
    basicsyntaxerror,       // "Error in line %1: expected %2."
    basicnolinenumber,      // a file line (%1) without a line number
    basicbadcharacter,      // line %1 holds a character that Windows-1250 lacks
    basicduplicateline,     // line %1 twice
    basicprogramtoolong,    // the program is too long
    basicerrorinline,       // "%1 in %2": a run error and its line
    expectedlinenumber,     // what a syntax error expected
    expectedexpression,     //
    expectedvariable,       //
    expectedstatement,      //
    expectedendofstatement, //
    expectedsimpler,        // an expression nested too deep
    basicundefinedline,     // the run errors, in the order of basic::failure
    basicreturnwithoutgosub,
    basicnextwithoutfor,
    basicwendwithoutwhile,
    basicforwithoutnext,
    basicwhilewithoutwend,
    basictypemismatch,
    basicdivisionbyzero,
    basicsubscriptoutofrange,
    basicoutofdata,
    basicillegalfunctioncall,
    basicoverflow,
    basicbreak,
    basicgosubtoodeep,
    basicfortoodeep,
    basicarraytoolarge,
    basicduplicatedefinition,
    basictexttoolong,
    basicoutofmemory,
    basicinputpastend,
    basicstatementlimit,
    basiccannotread, // the program file %1 cannot be read
    basiclinetoolong, // line %1 is longer than a line may be
    settingstoolarge,    // the settings file is too large to be read; followed by " " and its path
    screenreaderitem,    // Settings > Speech by the screen reader
    brailledisplayitem,  // Settings > Braille display
    speechnosound,      // the classic speech engine gave no sound
    speechunfinished,   // the classic speech engine did not finish a text
    servicesilent,      // the speech service did not start speaking
    serviceunfinished,  // the speech service did not finish a text
    serviceunreachable, // the speech service cannot be reached or its connection was lost
    basicnotbuilt,      // the reserved word %1 in line %2 is not part of this BASIC
    filemissing,        // the file %1 does not exist
    filedenied,         // the file %1 may not be read
    filefolder,         // %1 is a folder
    filenotregular,     // %1 is a pipe or a device
    filefailed,         // the file %1 cannot be read for the system's reason %2
    foldercannotbemade, // the folder %1 cannot be made for the reason %2
    filecannotbewritten, // the file %1 cannot be written for the reason %2
    causedenied,        // reasons of a failed write: the permissions refuse it
    causereadonlyfile,  // the file is marked read-only
    causenotregular,    // the file is a folder, a device or a pipe
    causereadonlydisk,  // the file system is read-only
    causediskfull,      // the disk or the quota is full
    causefileinway,     // a file stands where a folder should be
    causemissingfolder, // a folder of the path is missing
    saveprogramquestion, // the question before the window closes on a changed program; "?" follows
    // New texts go above this line.
    count
};

} // namespace zov
