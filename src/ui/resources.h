#pragma once
// Resource ids of velTRACK.rc.
#define kIconResource 101
#define kSplashResource 102
// The guide as one HTML page (written by the build into guide.rc).
#define kGuideResource 103
