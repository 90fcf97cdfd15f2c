// console.h - standard output and error of a program that Windows starts without a console.
#pragma once

// Called first thing in main. The Windows demo is a GUI program: started from Explorer it
// opens no console window, and it has none to print to. Here each standard stream that
// already leads somewhere (a file or a pipe the caller redirected it to) is kept, and the
// others are joined to the console of the program that started this one, when it has one,
// so that --help, --version and the one-line errors reach it. Elsewhere it does nothing.
void UseCallerConsole();
