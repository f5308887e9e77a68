// fontsets.cpp -- the characters of each font picture, shared by the game and the resource generator.
#include "graphics/font.h"

const char *const fontCharacterSets[FontCount] = {
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!:,.()*?0123456789'|-\1\2\3\4\5 ",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!@#$%^&*().,/-=_+<>?|'\":; ",
    "0123456789",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!@#$%^&*()-=_+;:,./<>? "
    "\1\2'\"",
    "0123456789*PS",
    "0123456789*",
    "AB",
    "*",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789,.!`-=[];'/~_+{}:\"\\ ",
    ".",
    "X",
};
