# Writes the benchmark clips into OUTPUT_DIR, only those that are missing:
# 500 frames (20 s at 25 fps, a key frame every 50) of a moving test
# pattern with noise at the bit rates cameras use (6 and 16 Mbit/s), which
# decodes about as hard as camera pictures, at 1080p and at 4K. The encoder
# keeps to three threads on a shared machine.
# Usage: cmake -DFFMPEG=... -DOUTPUT_DIR=... -P MakeBenchClips.cmake
file(MAKE_DIRECTORY ${OUTPUT_DIR})
foreach(clip IN ITEMS "bench_1080p;1920x1080;medium;6M" "bench_2160p;3840x2160;veryfast;16M")
  list(GET clip 0 name)
  list(GET clip 1 size)
  list(GET clip 2 preset)
  list(GET clip 3 rate)
  set(target ${OUTPUT_DIR}/${name}.h264)
  if(EXISTS ${target})
    continue()
  endif()
  execute_process(
    COMMAND ${FFMPEG} -hide_banner -loglevel error -nostdin -y
            -f lavfi -i testsrc2=size=${size}:rate=25 -t 20 -vf noise=alls=12:allf=t
            -c:v libx264 -threads 3 -preset ${preset} -b:v ${rate} -maxrate ${rate} -bufsize ${rate}
            -pix_fmt yuv420p -g 50 -keyint_min 50 -sc_threshold 0
            -f h264 ${target}.part
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "ffmpeg could not write ${target}")
  endif()
  file(RENAME ${target}.part ${target})
endforeach()
