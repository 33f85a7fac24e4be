# A small Ruby unit: variables, symbols, strings, block comments.
require 'set'

=begin
A block comment
over two rows
=end
module Golden
  class Greeter
    attr_reader :name

    def initialize(name, times = 2)
      @name = name
      $count = 0x1F + 1_000 + 3.5e-2
      @opts = { key: :value, other: [1, 2] }
    end

    def greet
      text = "Hello, #{@name}\n\"quoted\""
      raw = 'it\'s raw'
      out = `date`
      return nil unless defined?(@name)
      puts text * 2 if @name.size > 0
    end
  end
end
text = <<~EOS
  indented "body" #{name}
  EOS
list << 1
