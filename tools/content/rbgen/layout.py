"""Numbers shared by the art and the charts, so that falling blocks and the music agree.

In play a block at speed s falls 600 * s points per beat (its start height is
300 * s * (2 * beats + 0.5)). A long block (type code 3, extra length o) is followed by o + 3 segments;
segment k crosses the judgement line o * h + (k - 0.5) * o * H points after its head, where
h = head height / 4 and H = segment picture height. With H = head height / 2 that is k * o * H, so
with o * H = 150 the segments cross on every quarter beat.
"""

DESIGN_W = 720
POINTS_PER_BEAT = 600.0  # at speed 1

BLOCK_W = 120
BLOCK_H = 60  # skin image 1 (normal block)
SMALL_W, SMALL_H = 84, 42  # skin image 2 (small block)
SEGMENT_H = BLOCK_H // 2  # skin images 3 and 4 (end and body pieces of a long block)
LONG_OTHER = 5  # chart column 5 of long blocks: LONG_OTHER * SEGMENT_H = 150
LONG_SEGMENTS = LONG_OTHER + 3  # segments behind the head
SEGMENT_BEATS = LONG_OTHER * SEGMENT_H / POINTS_PER_BEAT  # 0.25: a segment every quarter beat

# Reach of the crosshair: it is kept between 100 and width - 100 points.
AIM_MIN_X = 100
AIM_MAX_X = DESIGN_W - 100
NOTE_MIN_X = AIM_MIN_X + 6  # chart notes stay inside the reach, clear of rounding
NOTE_MAX_X = AIM_MAX_X - 6
