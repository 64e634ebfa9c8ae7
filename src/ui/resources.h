#pragma once
// Resource ids of velTRACK.rc.
#define kIconResource 101
#define kSplashResource 102
