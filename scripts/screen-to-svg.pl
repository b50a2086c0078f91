#!/usr/bin/perl
# Turns a terminal capture with its colours (tmux capture-pane -p -e: text
# and SGR sequences) into an SVG picture of the screen, in the 16 colours of
# the PC text palette, on black. Reads standard input, writes standard output.
# Core Perl only, so that a minimal system has all it needs.
use strict;
use warnings;

my ($cell_w, $cell_h, $font) = (9, 18, 15);
# SGR colour codes 30-37 and 90-97 (and 40-47, 100-107) as PC colours.
my @dark = ('#000000', '#AA0000', '#00AA00', '#AA5500', '#0000AA', '#AA00AA', '#00AAAA', '#AAAAAA');
my @bright = ('#555555', '#FF5555', '#55FF55', '#FFFF55', '#5555FF', '#FF55FF', '#55FFFF', '#FFFFFF');
my @by_index = (@dark, @bright);
my %state = (fg => $dark[7], bg => $dark[0], blink => 0);

sub apply_sgr {
  my @codes = split /;/, (length $_[0] ? $_[0] : '0');
  while (@codes) {
    my $c = shift @codes;
    if ($c == 0) { %state = (fg => $dark[7], bg => $dark[0], blink => 0) }
    elsif ($c == 5) { $state{blink} = 1 }
    elsif ($c == 25) { $state{blink} = 0 }
    elsif ($c >= 30 && $c <= 37) { $state{fg} = $dark[$c - 30] }
    elsif ($c >= 90 && $c <= 97) { $state{fg} = $bright[$c - 90] }
    elsif ($c == 39) { $state{fg} = $dark[7] }
    elsif ($c >= 40 && $c <= 47) { $state{bg} = $dark[$c - 40] }
    elsif ($c >= 100 && $c <= 107) { $state{bg} = $bright[$c - 100] }
    elsif ($c == 49) { $state{bg} = $dark[0] }
    elsif (($c == 38 || $c == 48) && @codes >= 2 && $codes[0] == 5) {
      shift @codes;
      my $n = shift @codes;
      my $colour = $n < 16 ? $by_index[$n] : $dark[7];
      $state{$c == 38 ? 'fg' : 'bg'} = $colour;
    }
  }
}

sub escape {
  my $t = shift;
  $t =~ s/&/&amp;/g;
  $t =~ s/</&lt;/g;
  $t =~ s/>/&gt;/g;
  return $t;
}

my @rows;  # each row: a list of runs [column, text, fg, bg, blink]
while (my $line = <STDIN>) {
  chomp $line;
  utf8::decode($line);
  my ($col, @runs) = (0);
  for my $piece (split /(\e\[[0-9;]*m)/, $line) {
    if ($piece =~ /^\e\[([0-9;]*)m$/) { apply_sgr($1); next }
    next unless length $piece;
    push @runs, [$col, $piece, @state{qw(fg bg blink)}];
    $col += length $piece;
  }
  push @rows, \@runs;
}
pop @rows while @rows && !grep { $_->[1] =~ /\S/ } @{$rows[-1]};

my ($width, $height) = (80 * $cell_w, @rows * $cell_h);
print qq{<svg xmlns="http://www.w3.org/2000/svg" width="$width" height="$height" viewBox="0 0 $width $height">\n};
print qq{<rect width="100%" height="100%" fill="#000000"/>\n};
print qq{<g font-family="DejaVu Sans Mono, Menlo, Consolas, monospace" font-size="$font" xml:space="preserve">\n};
for my $r (0 .. $#rows) {
  my $y = $r * $cell_h;
  my $base = $y + $font;
  for my $run (@{$rows[$r]}) {
    my ($col, $text, $fg, $bg, $blink) = @$run;
    my ($x, $w) = ($col * $cell_w, length($text) * $cell_w);
    print qq{<rect x="$x" y="$y" width="$w" height="$cell_h" fill="$bg"/>\n} if $bg ne '#000000';
    next unless $text =~ /\S/;
    my $body = escape($text);
    utf8::encode($body);
    my $animate = $blink
      ? qq{<animate attributeName="opacity" values="1;0" dur="1s" calcMode="discrete" repeatCount="indefinite"/>}
      : '';
    print qq{<text x="$x" y="$base" fill="$fg" textLength="$w" lengthAdjust="spacingAndGlyphs">$body$animate</text>\n};
  }
}
print "</g>\n</svg>\n";
