# Writes the streams of the stream-kind table into OUTPUT_DIR, as encoders
# and recorders send them (4 s, 25 fps, a key frame every 25 frames, a
# moving test pattern), only those that are missing; with ONLY set, only the
# stream of that file name.
# Usage: cmake -DFFMPEG=... -DOUTPUT_DIR=... [-DONLY=baseline.h264] -P MakeStreamKinds.cmake
file(MAKE_DIRECTORY ${OUTPUT_DIR})

set(source -f lavfi -i testsrc2=size=352x288:rate=25 -t 4)
set(odd_source -f lavfi -i testsrc2=size=334x190:rate=25 -t 4)
set(x264 -c:v libx264 -g 25 -keyint_min 25 -sc_threshold 0)
set(x265_params keyint=25:min-keyint=25:scenecut=0:log-level=error)

# Writes OUTPUT_DIR/name.extension with the ffmpeg arguments given.
function(make_kind name extension)
  set(target ${OUTPUT_DIR}/${name}.${extension})
  if(EXISTS ${target} OR (ONLY AND NOT ONLY STREQUAL "${name}.${extension}"))
    return()
  endif()
  if(extension STREQUAL "h265")
    set(format hevc)
  else()
    set(format h264)
  endif()
  # Written under a temporary name: a run that stops halfway leaves no clip.
  execute_process(
    COMMAND ${FFMPEG} -hide_banner -loglevel error -nostdin -y ${ARGN} -f ${format} ${target}.part
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "ffmpeg could not write ${target}")
  endif()
  file(RENAME ${target}.part ${target})
endfunction()

make_kind(baseline h264 ${source} -pix_fmt yuv420p ${x264} -profile:v baseline)
make_kind(main_bframes h264 ${source} -pix_fmt yuv420p ${x264} -profile:v main -bf 3 -x264-params b-pyramid=normal)
make_kind(high h264 ${source} -pix_fmt yuv420p ${x264} -profile:v high)
make_kind(high10 h264 ${source} -pix_fmt yuv420p10le ${x264} -profile:v high10)
make_kind(hevc8 h265 ${source} -pix_fmt yuv420p -c:v libx265 -x265-params ${x265_params})
make_kind(hevc10 h265 ${source} -pix_fmt yuv420p10le -c:v libx265 -x265-params ${x265_params})
make_kind(odd_size h264 ${odd_source} -pix_fmt yuv420p ${x264})
make_kind(hevc_odd_size h265 ${odd_source} -pix_fmt yuv420p -c:v libx265 -x265-params ${x265_params})
make_kind(mbaff h264 ${source} -pix_fmt yuv420p ${x264} -flags +ildct+ilme -x264-params interlaced=1)
make_kind(four_slices h264 ${source} -pix_fmt yuv420p ${x264} -x264-params slices=4)
make_kind(open_gop h264 ${source} -pix_fmt yuv420p -c:v libx264
          -x264-params open-gop=1:keyint=25:min-keyint=25:scenecut=0)
make_kind(intra_refresh h264 ${source} -pix_fmt yuv420p -c:v libx264 -x264-params intra-refresh=1:keyint=25)
make_kind(aud h264 ${source} -pix_fmt yuv420p ${x264} -x264-params aud=1)

# A stream that went through an MPEG-TS muxer and was taken out again, as a
# recorder that stores transport streams delivers it.
set(target ${OUTPUT_DIR}/mpegts_round_trip.h264)
if(NOT EXISTS ${target} AND (NOT ONLY OR ONLY STREQUAL "mpegts_round_trip.h264"))
  execute_process(
    COMMAND ${FFMPEG} -hide_banner -loglevel error -nostdin -y ${source} -pix_fmt yuv420p ${x264}
            -f mpegts ${target}.ts
    RESULT_VARIABLE result)
  if(result EQUAL 0)
    execute_process(
      COMMAND ${FFMPEG} -hide_banner -loglevel error -nostdin -y -i ${target}.ts -c copy -f h264 ${target}.part
      RESULT_VARIABLE result)
  endif()
  file(REMOVE ${target}.ts)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "ffmpeg could not write ${target}")
  endif()
  file(RENAME ${target}.part ${target})
endif()
