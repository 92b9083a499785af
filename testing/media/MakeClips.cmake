# Writes the H.264 test clips (Annex B, 25 fps, 4 s, key frame every 25),
# one of them without B-frames, and an H.265 clip (the same at 640x480, parameter sets before every key
# frame), one High-profile frame with scaling lists and other encoders'
# streams with sound (below) into OUTPUT_DIR, only those that are missing;
# with ONLY set, only the clip of that file name.
# Usage: cmake -DFFMPEG=... -DOUTPUT_DIR=... [-DONLY=clip_480p.h264] -P MakeClips.cmake
file(MAKE_DIRECTORY ${OUTPUT_DIR})

# True when the clip of that file name is asked for.
function(clip_wanted file result)
  if(ONLY AND NOT ONLY STREQUAL file)
    set(${result} FALSE PARENT_SCOPE)
  else()
    set(${result} TRUE PARENT_SCOPE)
  endif()
endfunction()
foreach(clip IN ITEMS "clip_1080p;1920x1080" "clip_480p;640x480")
  list(GET clip 0 name)
  list(GET clip 1 size)
  set(target ${OUTPUT_DIR}/${name}.h264)
  clip_wanted(${name}.h264 wanted)
  if(EXISTS ${target} OR NOT wanted)
    continue()
  endif()
  # Written under a temporary name: a run that stops halfway leaves no clip.
  execute_process(
    COMMAND ${FFMPEG} -hide_banner -loglevel error -y
            -f lavfi -i testsrc=size=${size}:rate=25 -t 4
            -c:v libx264 -pix_fmt yuv420p -g 25 -keyint_min 25 -sc_threshold 0
            -f h264 ${target}.part
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "ffmpeg could not write ${target}")
  endif()
  file(RENAME ${target}.part ${target})
endforeach()

# The same without B-frames, as cameras send: every picture can come out
# of the decoder as soon as its packet is decoded.
set(target ${OUTPUT_DIR}/clip_480p_nob.h264)
clip_wanted(clip_480p_nob.h264 wanted)
if(wanted AND NOT EXISTS ${target})
  execute_process(
    COMMAND ${FFMPEG} -hide_banner -loglevel error -y
            -f lavfi -i testsrc=size=640x480:rate=25 -t 4
            -c:v libx264 -pix_fmt yuv420p -g 25 -keyint_min 25 -sc_threshold 0 -bf 0
            -f h264 ${target}.part
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "ffmpeg could not write ${target}")
  endif()
  file(RENAME ${target}.part ${target})
endif()

set(target ${OUTPUT_DIR}/clip_480p.h265)
clip_wanted(clip_480p.h265 wanted)
if(wanted AND NOT EXISTS ${target})
  execute_process(
    COMMAND ${FFMPEG} -hide_banner -loglevel error -y
            -f lavfi -i testsrc=size=640x480:rate=25 -t 4
            -c:v libx265 -pix_fmt yuv420p
            -x265-params keyint=25:min-keyint=25:scenecut=0:repeat-headers=1:log-level=error
            -f hevc ${target}.part
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "ffmpeg could not write ${target}")
  endif()
  file(RENAME ${target}.part ${target})
endif()

# One High-profile frame whose picture parameter set carries explicit
# scaling lists (4x4 values 6..21, 8x8 values 8..71).
set(target ${OUTPUT_DIR}/clip_scaling_lists.h264)
clip_wanted(clip_scaling_lists.h264 wanted)
if(wanted AND NOT EXISTS ${target})
  execute_process(
    COMMAND ${FFMPEG} -hide_banner -loglevel error -y
            -f lavfi -i testsrc=size=352x288:rate=25 -frames:v 1
            -c:v libx264 -profile:v high -pix_fmt yuv420p -x264-params cqm4=6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21:cqm8=8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,59,60,61,62,63,64,65,66,67,68,69,70,71
            -f h264 ${target}.part
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "ffmpeg could not write ${target}")
  endif()
  file(RENAME ${target}.part ${target})
endif()

# Streams as other encoders make them, 12 s at 320x240 with sound: x264
# with three B-frames, a 250-picture (10 s) GOP and open GOPs (the second
# GOP starts at an intra picture that is no IDR, its leading B-pictures
# referring to the first), x265 with its defaults (CRA open GOPs with RASL
# pictures), and a tone as AAC in ADTS frames and as raw A-law.
foreach(clip IN ITEMS
    "clip_x264_bf3.h264;-f;lavfi;-i;testsrc=size=320x240:rate=25;-t;12;-c:v;libx264;-pix_fmt;yuv420p;-bf;3;-g;250;-x264-params;open-gop=1;-f;h264"
    "clip_x265.h265;-f;lavfi;-i;testsrc=size=320x240:rate=25;-t;12;-c:v;libx265;-pix_fmt;yuv420p;-x265-params;log-level=error;-f;hevc"
    "clip_tone.aac;-f;lavfi;-i;sine=frequency=500:sample_rate=8000;-t;12;-c:a;aac;-b:a;32k;-f;adts"
    "clip_tone.alaw;-f;lavfi;-i;sine=frequency=500:sample_rate=8000;-t;12;-c:a;pcm_alaw;-f;alaw")
  list(POP_FRONT clip name)
  set(target ${OUTPUT_DIR}/${name})
  clip_wanted(${name} wanted)
  if(EXISTS ${target} OR NOT wanted)
    continue()
  endif()
  execute_process(
    COMMAND ${FFMPEG} -hide_banner -loglevel error -y ${clip} ${target}.part
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "ffmpeg could not write ${target}")
  endif()
  file(RENAME ${target}.part ${target})
endforeach()
